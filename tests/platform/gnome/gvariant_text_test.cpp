// The text of GVariant strings and string arrays as gsettings prints them:
// what we write reads back as the same, and a list we cannot read exactly is
// refused rather than guessed.
#include "platform/gnome/GVariantText.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(GVariantText, StringsAreQuotedSoThatTheyReadBackTheSame)
{
    EXPECT_EQ(GVariantString(QStringLiteral("plain")), QStringLiteral("'plain'"));
    EXPECT_EQ(GVariantString(QStringLiteral("it's")), QStringLiteral("'it\\'s'"));
    EXPECT_EQ(GVariantString(QStringLiteral("a\\b")), QStringLiteral("'a\\\\b'"));
    EXPECT_EQ(GVariantString(QStringLiteral("'/x y/lentevisor' --capture")),
        QStringLiteral("'\\'/x y/lentevisor\\' --capture'"));
    EXPECT_EQ(GVariantStringArray({}), QStringLiteral("@as []"));
    EXPECT_EQ(GVariantStringArray({QStringLiteral("/a/"), QStringLiteral("/b'/")}), QStringLiteral("['/a/', '/b\\'/']"));
}

TEST(GVariantText, ArraysAreReadExactlyOrNotAtAll)
{
    struct Case {
        const char* text;
        std::optional<QStringList> items;
    };
    const Case cases[] = {
        {"@as []", QStringList{}},
        {"[]", QStringList{}},
        {"['/org/gnome/custom0/']", QStringList{QStringLiteral("/org/gnome/custom0/")}},
        {"['/a/', '/b/']", QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}},
        {"  ['/a/','/b/']\n", QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}},
        {"[\"/it's/\"]", QStringList{QStringLiteral("/it's/")}},
        {"['/it\\'s/']", QStringList{QStringLiteral("/it's/")}},
        {"['/back\\\\slash/']", QStringList{QStringLiteral("/back\\slash/")}},
        {"", std::nullopt},
        {"'/a/'", std::nullopt},
        {"['/a/'", std::nullopt},
        {"['/a/',]", std::nullopt},
        {"['/a/' '/b/']", std::nullopt},
        {"['/a/]", std::nullopt},
        {"['/a\\n/']", std::nullopt}, // an escape that stands for another character
        {"[/a/]", std::nullopt},
        {"@s 'x'", std::nullopt},
        {"No such schema “org.gnome.x”", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGVariantStringArray(QString::fromUtf8(c.text)), c.items);
    }
    // What we write, we read.
    const QStringList mixed{QStringLiteral("/a b/"), QStringLiteral("/c'd/"), QStringLiteral("/e\\f/")};
    EXPECT_EQ(ParseGVariantStringArray(GVariantStringArray(mixed)), mixed);
}

} // namespace
} // namespace lv
