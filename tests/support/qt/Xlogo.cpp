/*
 * Starts xlogo, then has xdotool search for a visible window with that title and keeps the first
 * id it prints.
 */
#include "Xlogo.h"

#include "Process.h"
#include "Wait.h"

#include <gtest/gtest.h>

namespace lv::test {

Xlogo::Xlogo(const QString& title, const QStringList& args) : process_(std::make_unique<QProcess>())
{
    process_->start(QStringLiteral("xlogo"), QStringList{QStringLiteral("-title"), title} + args);
    if (!process_->waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start xlogo";
        return;
    }
    const ProcessResult found = RunProgram(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(title)},
        kWaitMs);
    // Empty output still splits into one empty item; its conversion fails, which leaves ok false
    // and window_ 0.
    const QList<QByteArray> ids = found.out.trimmed().split('\n');
    bool ok = false;
    window_ = ids.isEmpty() ? 0 : ids.first().toULong(&ok);
    if (!ok)
        ADD_FAILURE() << "xlogo window not found: " << found.err.toStdString();
}

Xlogo::~Xlogo()
{
    kill();
}

void Xlogo::kill()
{
    // A process that has already ended is left alone, so the destructor may follow an explicit
    // kill().
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

} // namespace lv::test
