#include "cli/capture/CliCaptureHost.h"

#include "capture/CaptureFileName.h"
#include "capture/CapturePipeline.h"
#include "cli/TerminalText.h"
#include "platform/x11/ScreenGrab.h"

#include <QStringList>

#include <cstdio>
#include <string>

namespace lv::cli {

namespace {

// The capture pipeline words its failures for the window, in the window's
// language; the command line speaks English, like its help. Its fixed texts
// are said again here; anything else (a display's or a writer's own error)
// is passed on as it is.
QString inCommandLineWords(const QString& text, const CaptureOptions& options)
{
    const QString saveFailed = QString::fromUtf8(kSaveFailedText);
    if (text.startsWith(saveFailed) && options.output) // the folder is our private one: name the user's file
        return *options.output == kStandardStream
            ? QStringLiteral("cannot save the capture for standard output")
            : QStringLiteral("cannot save the capture as \"%1\"").arg(QString::fromLocal8Bit(*options.output));
    if (text.startsWith(saveFailed))
        return QStringLiteral("cannot save the capture into the captures folder \"%1\": check that the folder "
                              "exists and can be written to")
            .arg(text.mid(saveFailed.size()));
    if (text == QString::fromUtf8(kNameTooLongText))
        return QStringLiteral("cannot save the capture: the file name would be too long; shorten the name pattern "
                              "(--pattern)");
    return text;
}

} // namespace

QRect CliCaptureHost::holeOnScreen() const
{
    return {options_.x, options_.y, options_.width, options_.height};
}

QRect CliCaptureHost::screenRect()
{
    return lv::ScreenRect();
}

Bitmap CliCaptureHost::grab(const QRect& rootRect)
{
    return GrabScreen(rootRect);
}

const ForegroundWindowInfo& CliCaptureHost::foreground()
{
    if (!foreground_)
        foreground_ = ForegroundWindow();
    return *foreground_;
}

void CliCaptureHost::showMessage(MessageIcon icon, const QString&, const QString& text)
{
    // The clipboard's confirmation is the caller's to word; only errors are shown here.
    if (icon != MessageIcon::Error)
        return;
    failed_ = true;
    // The message's own line breaks are "\r\n"; every other control
    // character (a folder's, say) is shown as "?".
    const QStringList parts = inCommandLineWords(text, options_).split(QStringLiteral("\r\n"));
    std::string lines;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            lines += '\n';
        lines += TerminalSafe(parts[i].toLocal8Bit().toStdString());
    }
    std::fprintf(stderr, "lentevisor-cli: %s\n", lines.c_str());
}

} // namespace lv::cli
