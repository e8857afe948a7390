#include "cli/capture/CliCaptureHost.h"

#include "cli/TerminalText.h"
#include "platform/x11/ScreenGrab.h"

#include <QStringList>

#include <cstdio>
#include <string>

namespace lv::cli {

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
    const QStringList parts = text.split(QStringLiteral("\r\n"));
    std::string lines;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            lines += '\n';
        lines += TerminalSafe(parts[i].toLocal8Bit().toStdString());
    }
    std::fprintf(stderr, "lentevisor-cli: %s\n", lines.c_str());
}

} // namespace lv::cli
