// The names a capture may take: unique in the folder and within the file
// system's name length limit, the window title cut short to make room.
#include "capture/CaptureFileName.h"
#include "capture/NamePattern.h"
#include "support/qt/Files.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

namespace lv {
namespace {

using namespace Qt::StringLiterals;

// Builds the expander with everything but the title held still: the count is 4 and the clock
// stands at 3 July 2007, so "%d-%m-%a %n" gives "3-7-2007 4" on each run. The pattern is captured
// by value because the returned function outlives the argument.
TCaptureFileNames::Expand patternAtNoon(const QString& pattern)
{
    return [pattern](const QString& title) {
        return ExpandNamePattern(pattern, title, 4, [] { return QDateTime(QDate(2007, 7, 3), QTime(12, 0, 5)); });
    };
}

class CaptureFileNameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void touch(const QString& name) { test::Touch(folder + name); }

    QTemporaryDir dir;
    // Declared after dir, whose path it needs when it is initialised.
    const QString folder = dir.path() + u'/';
};

TEST_F(CaptureFileNameTest, TitleIsCutBetweenCharactersUntilTheNameFits)
{
    struct Case {
        const char* what;
        QString pattern;
        QString title;
        std::size_t limit; // in bytes, ".jpg" included
        QString expected;
    };
    const QString accented = u"e\u0301"_s; // é as a letter and its accent, 3 bytes
    // The limit less 4 bytes for ".jpg" is the room for the name. With 10 bytes, three 3-byte
    // characters take 9 and a fourth would need 12. With 7 bytes, two accented letters take 6; the
    // last byte could hold a bare "e", but not its accent. In the last row "3-7-2007 " and " 4"
    // use 11 of 20 bytes, leaving 9 for "Editor de".
    const Case cases[] = {
        {"fits whole", u"%titulo - %n"_s, u"Editor"_s, 255, u"Editor - 4"_s},
        {"exactly at the limit", u"%titulo"_s, u"abcdefghij"_s, 14, u"abcdefghij"_s},
        {"one byte over", u"%titulo!"_s, u"abcdefghij"_s, 14, u"abcdefghi!"_s},
        {"three-byte characters", u"%titulo"_s, u"漢字漢字漢"_s, 4 + 10, u"漢字漢"_s},
        {"surrogate pairs stay whole", u"%titulo"_s, u"📷📷📷"_s, 4 + 7, u"📷"_s},
        {"an accent stays with its letter", u"%titulo"_s, accented.repeated(3), 4 + 7, accented.repeated(2)},
        {"every place the title stands", u"%titulo %titulo"_s, u"abcdef"_s, 4 + 9, u"abcd abcd"_s},
        {"the rest of the pattern stays", u"%d-%m-%a %titulo %n"_s, u"Editor de textos"_s, 4 + 20,
            u"3-7-2007 Editor de 4"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCaptureFileNames names(folder, u".jpg"_s, c.title, patternAtNoon(c.pattern), c.limit);
        const QString name = names.next();
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        // Measured on the encoded name, since the limit counts bytes and a QString counts UTF-16
        // units.
        EXPECT_LE(static_cast<std::size_t>(QFile::encodeName(name + u".jpg"_s).size()), c.limit);
    }
}

TEST_F(CaptureFileNameTest, SuffixesGrowAndTheTitleShrinksToMakeRoom)
{
    touch(u"abcdefghij.jpg"_s);
    // Ten bytes of room: " [2]" takes 4 and leaves 6 letters, " [2] [3]" takes 8 and leaves 2, and
    // a third suffix makes 12.
    TCaptureFileNames names(folder, u".jpg"_s, u"abcdefghij"_s, patternAtNoon(u"%titulo"_s), 4 + 10);
    EXPECT_EQ(names.next().toStdString(), "abcdef [2]"); // the whole title's name is taken
    // No file was made under the first answer. Asking again is enough to mark it as taken, so the
    // suffix grows without the folder having changed.
    EXPECT_EQ(names.next().toStdString(), "ab [2] [3]"); // the name before was found taken when created
    EXPECT_THROW(names.next(), NameTooLongError); // " [2] [3] [4]" alone does not fit
}

TEST_F(CaptureFileNameTest, PatternThatDoesNotFitWithoutTheTitleIsRefused)
{
    struct Case {
        const char* what;
        QString pattern;
    };
    // Nine bytes of room against ten digits, so even an empty title does not help.
    const Case cases[] = {
        {"no title in it", u"0123456789"_s},
        {"title and more", u"%titulo0123456789"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Outside the try block: the constructor accepts such a pattern, and the error belongs to
        // next().
        TCaptureFileNames names(folder, u".jpg"_s, u"Editor"_s, patternAtNoon(c.pattern), 4 + 9);
        try {
            names.next();
            ADD_FAILURE() << "no error";
        } catch (const NameTooLongError& e) {
            EXPECT_STREQ(e.what(), kNameTooLongText);
        }
    }
}

} // namespace
} // namespace lv
