/*
 * Registers a command under a key in GNOME's settings by running the gsettings tool once for each
 * value read or written. A binding goes through two layers of quoting: the command's words are
 * joined by shell rules, then that line is wrapped as GVariant text. The list of bindings is read
 * before anything is written, and any failing step throws and leaves the later ones undone.
 */
#include "platform/gnome/GnomeKeyBinding.h"

#include "platform/gnome/GVariantText.h"

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>

namespace lv {

namespace {

// gsettings answers at once, or waits on a dconf service that is gone.
constexpr int kToolWaitMs = 10000;

// Runs gsettings with `arguments`; its output, or KeyBindingError(Refused).
QString gsettings(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), arguments);
    // This is also false when the tool could not be started, so that case ends in the same
    // exception.
    if (!tool.waitForFinished(kToolWaitMs)) {
        tool.kill();
        // Waits for the killed process to end before its QProcess is destroyed.
        tool.waitForFinished();
        throw KeyBindingError(KeyBindingFailure::Refused,
            "gsettings " + arguments.value(0).toStdString() + " did not finish");
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QByteArray said = tool.readAllStandardError().trimmed();
        throw KeyBindingError(KeyBindingFailure::Refused,
            said.isEmpty() ? "gsettings " + arguments.value(0).toStdString() + " failed" : said.toStdString());
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString shellWord(const QString& word)
{
    // The + needs at least one character, so an empty word fails the match and becomes '' instead
    // of vanishing from the line.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+=:@%,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds \' and
    // opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

bool TGnomeKeyBinding::Available()
{
    // The variable can hold several names, as in ubuntu:GNOME, so each is compared whole.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    return desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive)
        && !QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty();
}

QString TGnomeKeyBinding::desktopName() const
{
    return QStringLiteral("GNOME");
}

QString GnomeAccelerator(QKeyCombination key)
{
    return KeyInDesktopSyntax(key, {"<Control>", "<Shift>", "<Alt>", "<Super>"});
}

QString GnomeCommandLine(const QStringList& command)
{
    QStringList words;
    for (const QString& word : command)
        words << shellWord(word);
    return words.join(u' ');
}

QString TGnomeKeyBinding::bind(const QString& id, const QString& title, QKeyCombination key, const QStringList& command)
{
    // Checked first, so a key without a name fails before any setting is touched.
    const QString accelerator = GnomeAccelerator(key);
    if (accelerator.isEmpty())
        throw KeyBindingError(KeyBindingFailure::KeyWithoutName, "GNOME has no name for this key");
    const QString mediaKeys = QString::fromLatin1(kGnomeMediaKeysSchema);
    const QString path = QString::fromLatin1(kGnomeCustomBindingsFolder) + id + u'/';
    // The schema has no fixed place of its own: the part after the colon says which binding is
    // meant.
    const QString binding = QString::fromLatin1(kGnomeCustomBindingSchema) + u':' + path;

    // A list we cannot read is left alone rather than written over.
    const QString listed = gsettings({QStringLiteral("get"), mediaKeys, QStringLiteral("custom-keybindings")});
    std::optional<QStringList> paths = ParseGVariantStringArray(listed);
    if (!paths)
        throw KeyBindingError(KeyBindingFailure::Refused,
            "GNOME's list of custom keybindings is not a list of paths: " + listed.toStdString());

    // The binding is complete before GNOME sees it in the list.
    gsettings({QStringLiteral("set"), binding, QStringLiteral("name"), GVariantString(title)});
    gsettings({QStringLiteral("set"), binding, QStringLiteral("command"), GVariantString(GnomeCommandLine(command))});
    gsettings({QStringLiteral("set"), binding, QStringLiteral("binding"), GVariantString(accelerator)});
    // Binding the same id again rewrites its three values in place and leaves the list alone, so
    // no path is listed twice.
    if (!paths->contains(path)) {
        paths->append(path);
        gsettings({QStringLiteral("set"), mediaKeys, QStringLiteral("custom-keybindings"), GVariantStringArray(*paths)});
    }
    return {}; // kept in the user's settings
}

} // namespace lv
