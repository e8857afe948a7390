// The hot keys bound in GNOME, written by the real gsettings tool into a
// settings store of the test's own (the keyfile backend under a scratch
// XDG_CONFIG_HOME) and read back with gsettings: GNOME's schema takes every
// value, the user's own shortcuts stay, binding again replaces ours, and the
// command splits back into the very words (the shell's rules, which GNOME
// follows, checked by sh itself).
#include "platform/gnome/GnomeKeyBinding.h"

#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lv {
namespace {

// Runs a tool to its end, for at most 20 seconds, and returns its output without the newline that
// closes it. A timeout or a non-zero exit code is recorded as a failure but does not stop the
// test, so the caller still receives whatever was printed.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(20000)) << program.toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The result is GVariant text, so strings keep their quotes. That is why the expected values below
// look like 'gedit' with the quotes included.
QString get(const QString& schema, const QString& key)
{
    return run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
}

// Custom shortcuts share one schema that has no fixed path, so gsettings has to be told which one
// is meant in the form schema:path. The path must end in a slash.
QString bindingSchema(const QString& id)
{
    return QString::fromLatin1(kGnomeCustomBindingSchema) + u':' + QString::fromLatin1(kGnomeCustomBindingsFolder)
        + id + u'/';
}

class GnomeKeyBindingTest : public testing::Test {
protected:
    // Skipping leaves SetUp before the environment is changed, and the test body does not run.
    // TearDown still does, where unsetting a variable that is not set does no harm.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()
            || !QFile::exists(QStringLiteral("/usr/share/glib-2.0/schemas/%1.gschema.xml")
                                  .arg(QLatin1String(kGnomeMediaKeysSchema))))
            GTEST_SKIP() << "gsettings or GNOME's media-keys schema (gnome-settings-daemon-common) missing";
        // Processes started later inherit these variables, so they must be set before the first
        // gsettings call. Otherwise the tool would read and write the settings of whoever runs the
        // tests.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("XDG_CONFIG_HOME", dir_.dir().c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("GSETTINGS_BACKEND");
        unsetenv("XDG_CONFIG_HOME");
    }
    // GoogleTest builds a new fixture object for each test, so this directory and the settings in
    // it belong to a single test.
    test::ScratchDir dir_;
    const QString mediaKeys_ = QString::fromLatin1(kGnomeMediaKeysSchema);
};

TEST_F(GnomeKeyBindingTest, BindsBesideTheUsersOwnAndAgainInPlace)
{
    // A shortcut of the user's own, there before.
    const QString own = bindingSchema(QStringLiteral("custom0"));
    // No shell is involved, so the inner quotes reach gsettings, which reads the value as GVariant
    // text.
    run(QStringLiteral("gsettings"), {QStringLiteral("set"), own, QStringLiteral("command"), QStringLiteral("'gedit'")});
    run(QStringLiteral("gsettings"),
        {QStringLiteral("set"), mediaKeys_, QStringLiteral("custom-keybindings"),
            QStringLiteral("['%1custom0/']").arg(QLatin1String(kGnomeCustomBindingsFolder))});

    // The spaces and the apostrophe force quoting twice: once for the shell's rules and once more
    // for the GVariant string that holds the command.
    const QString program = QStringLiteral("/opt/my tools/it's/lentevisor");
    TGnomeKeyBinding gnome;
    EXPECT_TRUE(gnome.bind(QStringLiteral("lentevisor-capture"), QStringLiteral("Lentevisor: capturar"),
        QKeyCombination(Qt::ControlModifier, Qt::Key_F12), {program, QStringLiteral("--capture")}).isEmpty());
    gnome.bind(QStringLiteral("lentevisor-record"), QStringLiteral("Lentevisor: grabar GIF"),
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12), {program, QStringLiteral("--record")});

    const QString folder = QString::fromLatin1(kGnomeCustomBindingsFolder);
    // The user's entry keeps its place at the front and new ones follow in the order they were
    // bound. A single arg() call fills in all three %1 marks.
    EXPECT_EQ(get(mediaKeys_, QStringLiteral("custom-keybindings")),
        QStringLiteral("['%1custom0/', '%1lentevisor-capture/', '%1lentevisor-record/']").arg(folder));
    EXPECT_EQ(get(own, QStringLiteral("command")), QStringLiteral("'gedit'"));

    const QString capture = bindingSchema(QStringLiteral("lentevisor-capture"));
    EXPECT_EQ(get(capture, QStringLiteral("name")), QStringLiteral("'Lentevisor: capturar'"));
    EXPECT_EQ(get(capture, QStringLiteral("binding")), QStringLiteral("'<Control>F12'"));
    EXPECT_EQ(get(bindingSchema(QStringLiteral("lentevisor-record")), QStringLiteral("binding")),
        QStringLiteral("'<Control><Shift>F12'"));

    // The command, as GNOME keeps it, splits back into the program and its option.
    const QString command = get(capture, QStringLiteral("command"));
    // gsettings prints a string with ' in it between double quotes; either
    // way a backslash escapes the character after it.
    std::optional<QString> line;
    if (command.size() >= 2 && command.front() == command.back()) {
        line.emplace();
        for (qsizetype i = 1; i + 1 < command.size(); ++i) {
            if (command[i] == u'\\')
                ++i;
            *line += command[i];
        }
    }
    // Must stop the test here, because the optional is dereferenced below.
    ASSERT_TRUE(line) << command.toStdString();
    EXPECT_EQ(line, GnomeCommandLine({program, QStringLiteral("--capture")}));
    // printf repeats its format for each argument, so every word the shell sees comes out on a
    // line of its own. A path split at its space would give three lines instead of two.
    EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\n' ") + *line}),
        program + QStringLiteral("\n--capture"));

    // Bound again with another key: replaced, not added.
    gnome.bind(QStringLiteral("lentevisor-capture"), QStringLiteral("Lentevisor: capturar"),
        QKeyCombination(Qt::AltModifier | Qt::MetaModifier, Qt::Key_P), {program, QStringLiteral("--capture")});
    // Qt's Meta modifier is written as Super, and the letter in lower case.
    EXPECT_EQ(get(capture, QStringLiteral("binding")), QStringLiteral("'<Alt><Super>p'"));
    EXPECT_EQ(get(mediaKeys_, QStringLiteral("custom-keybindings")).count(QStringLiteral("lentevisor-capture")), 1);
}

TEST_F(GnomeKeyBindingTest, AKeyWithoutANameWritesNothing)
{
    TGnomeKeyBinding gnome;
    try {
        gnome.bind(QStringLiteral("lentevisor-capture"), QStringLiteral("x"),
            QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0), {QStringLiteral("/usr/bin/lentevisor")});
        // Reached only if bind returns normally. An exception of another type passes the handler
        // and fails the test as well.
        ADD_FAILURE() << "bound a key without a name";
    } catch (const KeyBindingError& e) {
        EXPECT_EQ(e.failure(), KeyBindingFailure::KeyWithoutName);
    }
    // An empty list shows that the key was refused before any entry was added to it.
    EXPECT_EQ(get(mediaKeys_, QStringLiteral("custom-keybindings")), QStringLiteral("@as []"));
}

// A plain test without the fixture: it only compares text, so it also runs where gsettings is
// missing.
TEST(GnomeAccelerator, ModifiersAndKeyNames)
{
    struct Case {
        QKeyCombination key;
        const char* accelerator;
    };
    // Names are those of X key symbols, which is why Page Down appears as Next.
    const Case cases[] = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F12), "<Control>F12"},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12), "<Control><Shift>F12"},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Print), "<Alt>Print"},
        {QKeyCombination(Qt::MetaModifier, Qt::Key_A), "<Super>a"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_7), "<Control>7"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), "<Control>Next"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F35), "<Control>F35"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accelerator);
        EXPECT_EQ(GnomeAccelerator(c.key), QString::fromLatin1(c.accelerator));
    }
}

} // namespace
} // namespace lv
