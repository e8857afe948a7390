/*
 * Binds a key in the running sway by handing swaymsg a single bindsym command.
 * TSwayKeyBinding::bind checks the key, lets SwayBindsym build the line, runs the tool and waits
 * for it, then returns that same line. A failure is thrown as KeyBindingError.
 */
#include "platform/wlroots/SwayKeyBinding.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>

namespace lv {

namespace {

constexpr int kToolWaitMs = 10000;

} // namespace

bool TSwayKeyBinding::Available()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK")
        && !QStandardPaths::findExecutable(QStringLiteral("swaymsg")).isEmpty();
}

QString TSwayKeyBinding::desktopName() const
{
    return QStringLiteral("sway");
}

QString SwayKeyCombo(QKeyCombination key)
{
    return KeyInDesktopSyntax(key, {"Ctrl+", "Shift+", "Mod1+", "Mod4+"});
}

// Ctrl+Shift+F12 with the words /usr/bin/app and --grab gives "bindsym --no-warn Ctrl+Shift+F12
// exec /usr/bin/app --grab". The pattern needs at least one character, so an empty word, which
// would vanish in the join, is refused too.
QString SwayBindsym(QKeyCombination key, const QStringList& command)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+=:@%-]+$"));
    const QString combo = SwayKeyCombo(key);
    if (combo.isEmpty() || command.isEmpty())
        return {};
    for (const QString& word : command)
        if (!plain.match(word).hasMatch())
            return {};
    return QStringLiteral("bindsym --no-warn %1 exec %2").arg(combo, command.join(u' '));
}

QString TSwayKeyBinding::bind(const QString& /*id*/, const QString& /*title*/, QKeyCombination key,
    const QStringList& command)
{
    // sway names a binding by its keys: binding them again replaces ours.
    if (SwayKeyCombo(key).isEmpty())
        throw KeyBindingError(KeyBindingFailure::KeyWithoutName, "sway has no name for this key");
    const QString bindsym = SwayBindsym(key, command);
    if (bindsym.isEmpty())
        throw KeyBindingError(KeyBindingFailure::ProgramPath,
            "the program's path holds characters that a sway binding cannot carry: " + command.join(u' ').toStdString());
    QProcess tool;
    // The "--" ends swaymsg's own options. The binding goes as one argument, with no shell in
    // between to split it.
    tool.start(QStringLiteral("swaymsg"), {QStringLiteral("--"), bindsym});
    if (!tool.waitForFinished(kToolWaitMs)) {
        tool.kill();
        // Waits for the killed process to end before `tool` is destroyed.
        tool.waitForFinished();
        throw KeyBindingError(KeyBindingFailure::Refused, "swaymsg did not finish");
    }
    // The exit code means something only after a normal exit, so the status is tested first.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QByteArray said = (tool.readAllStandardError() + tool.readAllStandardOutput()).trimmed();
        throw KeyBindingError(KeyBindingFailure::Refused, said.isEmpty() ? "swaymsg failed" : said.toStdString());
    }
    return bindsym;
}

} // namespace lv
