#include "cli/capture/CliCaptureHost.h"

#include "platform/x11/ScreenGrab.h"

#include <cstdio>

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
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "lentevisor-cli: %s\n", line.toLocal8Bit().constData());
}

} // namespace lv::cli
