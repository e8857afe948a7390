// sway's bindsym for our keys: sway's names for keys and modifiers, and no
// binding at all for a command whose words sway or its shell would read as
// their own syntax (the words go unquoted).
#include "platform/wlroots/SwayKeyBinding.h"

#include <gtest/gtest.h>

namespace lv {
namespace {

TEST(SwayKeyBinding, BindsymLines)
{
    // The program and its arguments are separate list items; SwayBindsym joins them with single
    // spaces after "exec".
    const QStringList capture{QStringLiteral("/usr/bin/lentevisor"), QStringLiteral("--capture")};
    struct Case {
        QKeyCombination key;
        QStringList command;
        const char* line; // "" for none
    };
    // The expected lines fix the spelling: modifiers in the order Ctrl, Shift and Mod1, Mod4, with
    // Alt as Mod1 and Meta as Mod4, and the letter K in lower case. The second path shows that
    // digits, dot, underscore, plus and hyphen pass unquoted. Launch0 and an empty command each
    // give no line.
    const Case cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F12), capture,
            "bindsym --no-warn Ctrl+F12 exec /usr/bin/lentevisor --capture"},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12),
            {QStringLiteral("/home/ana/bin/lentevisor-1.0_x86+64"), QStringLiteral("--record")},
            "bindsym --no-warn Ctrl+Shift+F12 exec /home/ana/bin/lentevisor-1.0_x86+64 --record"},
        {QKeyCombination(Qt::AltModifier | Qt::MetaModifier, Qt::Key_Print), capture,
            "bindsym --no-warn Mod1+Mod4+Print exec /usr/bin/lentevisor --capture"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_K), capture,
            "bindsym --no-warn Ctrl+k exec /usr/bin/lentevisor --capture"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0), capture, ""},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F12), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A null QString equals an empty one, so "" here accepts either form of "no binding".
        EXPECT_EQ(SwayBindsym(c.key, c.command), QString::fromLatin1(c.line));
    }
    // Spaces, quotes, sway's command separators, the shell's own characters.
    for (const char* path : {"/opt/my tools/lentevisor", "/opt/it's/lentevisor", "/opt/a;exit/lentevisor",
             "/opt/a,b/lentevisor", "/opt/$HOME/lentevisor", "/opt/`x`/lentevisor", "/opt/a\"b/lentevisor",
             "/opt/a&b/lentevisor", "/opt/a|b/lentevisor", "/opt/a\nb/lentevisor", "/opt/[x]/lentevisor",
             "/opt/\xc3\xb1/lentevisor"}) {
        // Key and second argument stay the same in this loop and give a line in the table above,
        // so the path alone causes the refusal. The last path is decoded from UTF-8 and holds one
        // letter outside ASCII.
        SCOPED_TRACE(path);
        EXPECT_EQ(SwayBindsym(QKeyCombination(Qt::ControlModifier, Qt::Key_F12),
                      {QString::fromUtf8(path), QStringLiteral("--capture")}),
            QString());
    }
}

// SwayBindsym answers this same path with an empty string; bind must turn that into an error the
// caller can tell from other failures. An exception of another type would leave the try block and
// fail the test.
TEST(SwayKeyBinding, AProgramPathSwayCannotCarryIsSaidSo)
{
    TSwayKeyBinding sway;
    try {
        sway.bind(QStringLiteral("lentevisor-capture"), QStringLiteral("x"),
            QKeyCombination(Qt::ControlModifier, Qt::Key_F12),
            {QStringLiteral("/opt/my tools/lentevisor"), QStringLiteral("--capture")});
        ADD_FAILURE() << "bound a path with a space";
    } catch (const KeyBindingError& e) {
        EXPECT_EQ(e.failure(), KeyBindingFailure::ProgramPath);
    }
}

} // namespace
} // namespace lv
