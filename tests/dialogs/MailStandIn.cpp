#include "MailStandIn.h"

#include <QDir>

namespace lvtest {

MailStandIn::MailStandIn(const QByteArray& extraScript)
    : binDir_(dir_.path() + QStringLiteral("/bin"))
    , logPath_(dir_.path() + QStringLiteral("/mail-args"))
    , oldPath_(qgetenv("PATH"))
    , oldLog_(qgetenv("LV_MAIL_LOG"))
{
    QDir().mkpath(binDir_);
    script_ = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$LV_MAIL_LOG\"\n" + extraScript + "\n";
}

MailStandIn::~MailStandIn()
{
    qputenv("PATH", oldPath_);
    qputenv("LV_MAIL_LOG", oldLog_);
}

void MailStandIn::install()
{
    QFile file(binDir_ + QStringLiteral("/xdg-email"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(script_);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void MailStandIn::activate(bool installed)
{
    if (installed)
        install();
    qputenv("PATH", QFile::encodeName(binDir_));
    qputenv("LV_MAIL_LOG", QFile::encodeName(logPath_));
}

QList<QByteArray> MailStandIn::arguments() const
{
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> args = file.readAll().split('\0');
    if (!args.isEmpty() && args.last().isEmpty())
        args.removeLast();   // after the last terminator
    return args;
}

} // namespace lvtest
