#pragma once
// A stand-in for the desktop's xdg-email: a script put first on the PATH that
// writes each argument it gets, NUL-terminated, to a log file.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace lvtest {

class MailStandIn {
public:
    // extraScript runs after the arguments are logged (e.g. "exit 2").
    explicit MailStandIn(const QByteArray& extraScript = {});
    ~MailStandIn();
    MailStandIn(const MailStandIn&) = delete;
    MailStandIn& operator=(const MailStandIn&) = delete;

    // Puts only the script's folder on the PATH; `installed` false leaves it empty.
    void activate(bool installed = true);
    void install();

    bool ran() const { return QFile::exists(logPath_); }
    QList<QByteArray> arguments() const;
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString binDir_;
    QString logPath_;
    QByteArray script_;
    QByteArray oldPath_;
    QByteArray oldLog_;
};

} // namespace lvtest
