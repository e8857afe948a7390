#pragma once
// A stand-in for the desktop's xdg-email: a script put first on the PATH that
// writes each argument it gets, NUL-terminated, to a log file.
#include "support/Environment.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace lv::test {

class MailStandIn {
public:
    // extraScript runs after the arguments are logged (e.g. "exit 2").
    explicit MailStandIn(const QByteArray& extraScript = {});
    MailStandIn(const MailStandIn&) = delete;
    MailStandIn& operator=(const MailStandIn&) = delete;

    // Puts only the script's folder on the PATH; `installed` false leaves it
    // empty. PATH and the log's variable come back when the stand-in goes.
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
    std::optional<ScopedEnv> path_;
    std::optional<ScopedEnv> log_;
};

} // namespace lv::test
