/*
 * Drives the command-line X11 tools for the tests and keeps this process's Qt events moving
 * meanwhile. Programs go through run, which waits with waitUntil; Xlogo, xwininfoRect and xdotool
 * build on it. Trouble is mostly recorded as a non-fatal test failure and a fallback value is
 * returned, so callers carry on after it.
 */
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
    // Waits by handling events instead of blocking, so a program that needs an answer from a
    // window of this process can get one.
    const bool finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        process.kill();
        // Lets the kill take effect before the exit status is read below.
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
        // One last look: the condition may have come true during the final round of events.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending, so without this pause the loop
        // would keep a processor busy.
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
    // --sync makes xdotool wait until such a window is visible. The title goes into the pattern
    // unescaped, so it should hold no regular expression characters, and it should be unique: the
    // first match is taken.
    const ProcessResult found = run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(title)},
        10000);
    const QList<QByteArray> ids = found.out.trimmed().split('\n');
    bool ok = false;
    // No output still splits into one empty item; its conversion fails, leaving window_ at 0 and
    // ok false.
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
    // Makes a second call harmless, as when a test kills the program and the destructor follows.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

namespace {

QString xwininfo(const QStringList& args)
{
    return QString::fromUtf8(run(QStringLiteral("xwininfo"), args).out);
}

// The child of the root that holds `window`: its frame under a window manager.
unsigned long topLevelOf(unsigned long window)
{
    static const QRegularExpression parentLine(QStringLiteral("Parent window id: (0x[0-9a-fA-F]+)(.*)"));
    // Climbs one parent a round: for a window inside a frame, the first round moves to the frame,
    // the second finds the root above it and returns the frame. Ten rounds at most.
    for (int depth = 0; depth < 10; ++depth) {
        const auto m = parentLine.match(xwininfo({QStringLiteral("-children"), QStringLiteral("-id"), QString::number(window)}));
        if (!m.hasMatch()) {
            ADD_FAILURE() << "no parent for window " << window;
            return window;
        }
        if (m.captured(2).contains(QStringLiteral("root window")))
            return window;
        window = m.captured(1).toULong(nullptr, 16);
    }
    return window;
}

} // namespace

QRect xwininfoRect(unsigned long window, bool frame)
{
    if (frame)
        window = topLevelOf(window);
    const QString text = xwininfo({QStringLiteral("-id"), QString::number(window)});
    auto field = [&](const char* name) {
        // Matching is case-sensitive, so "Width" does not find the "Border width" line. A missing
        // field is reported and counts as 0.
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        const auto m = re.match(text);
        EXPECT_TRUE(m.hasMatch()) << name << " missing in: " << text.toStdString();
        return m.captured(1).toInt();
    };
    // The upper-left corner xwininfo gives is outside the border already.
    const int border = field("Border width");
    // The border lies on both sides: width 100 with border 2 gives 104.
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width") + 2 * border,
        field("Height") + 2 * border);
}

void xdotool(const QStringList& args)
{
    const ProcessResult r = run(QStringLiteral("xdotool"), args);
    EXPECT_EQ(r.exitCode, 0) << "xdotool " << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
}

} // namespace lv::test
