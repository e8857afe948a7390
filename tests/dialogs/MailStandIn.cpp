/*
 * Prepares a script named xdg-email in a temporary folder and reads back the arguments it logged.
 * Construction only makes the folder and the text; install() writes the script, and activate()
 * switches the environment over to it.
 */
#include "MailStandIn.h"

#include "support/qt/Files.h"

#include <QDir>

namespace lv::test {

MailStandIn::MailStandIn(const QByteArray& extraScript)
    : binDir_(dir_.path() + QStringLiteral("/bin"))
    , logPath_(dir_.path() + QStringLiteral("/mail-args"))
{
    QDir().mkpath(binDir_);
    script_ = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$LV_MAIL_LOG\"\n" + extraScript + "\n";
}

void MailStandIn::install()
{
    WriteScript(binDir_ + QStringLiteral("/xdg-email"), script_);
}

void MailStandIn::activate(bool installed)
{
    if (installed)
        install();
    path_.emplace("PATH", QFile::encodeName(binDir_).toStdString());
    log_.emplace("LV_MAIL_LOG", QFile::encodeName(logPath_).toStdString());
}

QList<QByteArray> MailStandIn::arguments() const
{
    if (!QFile::exists(logPath_))
        return {};
    QList<QByteArray> args = ReadFile(logPath_).split('\0');
    // Logged "a\0b\0" splits into "a", "b" and an empty tail. Only the tail is dropped, so an
    // empty last argument is kept.
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();   // after the last terminator
    return args;
}

} // namespace lv::test
