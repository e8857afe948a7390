#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace lv::test {

ProcessResult run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    ProcessResult result;
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return result;
    }
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        process.waitForFinished(2000);
    }
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

Xlogo::Xlogo(const QString& title, const QStringList& args) : process_(std::make_unique<QProcess>())
{
    process_->start(QStringLiteral("xlogo"), QStringList{QStringLiteral("-title"), title} + args);
    if (!process_->waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start xlogo";
        return;
    }
    const ProcessResult found = run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(title)},
        10000);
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
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

QRect xwininfoRect(unsigned long window, bool frame)
{
    QStringList args{QStringLiteral("-id"), QString::number(window)};
    if (frame)
        args.prepend(QStringLiteral("-frame"));
    const ProcessResult info = run(QStringLiteral("xwininfo"), args);
    const QString text = QString::fromUtf8(info.out);
    auto field = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        const auto m = re.match(text);
        EXPECT_TRUE(m.hasMatch()) << name << " missing in: " << text.toStdString();
        return m.captured(1).toInt();
    };
    const int border = field("Border width");
    const int x = field("Absolute upper-left X");
    const int y = field("Absolute upper-left Y");
    const int w = field("Width");
    const int h = field("Height");
    return QRect(x - border, y - border, w + 2 * border, h + 2 * border);
}

void xdotool(const QStringList& args)
{
    const ProcessResult r = run(QStringLiteral("xdotool"), args);
    EXPECT_EQ(r.exitCode, 0) << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
}

} // namespace lv::test
