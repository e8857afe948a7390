/*
 * Turns a request into grim's command line, runs the program to its end and hands back the bytes
 * of its standard output. RunGrim looks the program up through RequireGrim on every call and
 * passes it what GrimArguments built. A missing program, a slow or crashed run and a non-zero
 * status all end as DesktopError(Refused).
 */
#include "platform/wlroots/GrimProcess.h"

#include "desktop/DesktopFailure.h"

#include <QProcess>
#include <QStandardPaths>

#include <string>

namespace lv {

namespace {

// A grab of the whole of a large desktop takes well under a second; a grim
// that hangs (a compositor that stopped answering) must not hang us.
constexpr int kGrimTimeoutMs = 10'000;

[[noreturn]] void refused(const QString& why)
{
    throw DesktopError(DesktopFailure::Refused, ("grim could not read the screen: " + why).toStdString());
}

} // namespace

bool GrimInstalled()
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(kGrimProgram)).isEmpty();
}

QString RequireGrim()
{
    QString program = QStandardPaths::findExecutable(QString::fromLatin1(kGrimProgram));
    if (program.isEmpty())
        throw DesktopError(DesktopFailure::Refused,
            "grim is not installed (or not on PATH): on a wlroots desktop the screen is read through it");
    return program;
}

QStringList GrimArguments(const GrimRequest& request)
{
    const QRect& a = request.area;
    // An area at 100,50 of 640 by 480 becomes "100,50 640x480", one argument with a space inside
    // it.
    QStringList arguments{QStringLiteral("-g"),
        QStringLiteral("%1,%2 %3x%4").arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height()),
        QStringLiteral("-t"), QStringLiteral("ppm")};
    if (request.pointer)
        arguments << QStringLiteral("-c");
    if (request.scale)
        arguments << QStringLiteral("-s") << QString::number(*request.scale);
    arguments << QStringLiteral("-");
    return arguments;
}

QByteArray RunGrim(const GrimRequest& request)
{
    const QString program = RequireGrim();
    QProcess grim;
    // Standard output carries the picture's bytes, so grim's messages must not be mixed into it.
    grim.setProcessChannelMode(QProcess::SeparateChannels);
    grim.start(program, GrimArguments(request), QIODevice::ReadOnly);
    if (!grim.waitForStarted(kGrimTimeoutMs))
        refused(QStringLiteral("it did not start (%1)").arg(grim.errorString()));
    grim.closeWriteChannel();
    if (!grim.waitForFinished(kGrimTimeoutMs)) {
        // Killing only asks for the end; the second wait lets the process be gone before QProcess
        // is destroyed.
        grim.kill();
        grim.waitForFinished();
        refused(QStringLiteral("it gave no answer within %1 seconds").arg(kGrimTimeoutMs / 1000));
    }
    // The exit code means something only after a normal exit, so a crash is told apart first.
    if (grim.exitStatus() != QProcess::NormalExit)
        refused(QStringLiteral("it crashed"));
    if (grim.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(grim.readAllStandardError()).trimmed();
        refused(message.isEmpty() ? QStringLiteral("it ended with status %1").arg(grim.exitCode()) : message);
    }
    return grim.readAllStandardOutput();
}

} // namespace lv
