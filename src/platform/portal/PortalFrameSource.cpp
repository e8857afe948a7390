#include "platform/portal/PortalFrameSource.h"

#include "desktop/DesktopFailure.h"
#include "platform/portal/PortalPicture.h"

#include <string>

namespace lv {

namespace {

// The cast's first frame comes as soon as the desktop draws (well under a
// second); later ones only when the screen changes, so a grab takes the
// newest there is and waits only for the first.
constexpr int kFirstFrameTimeoutMs = 5'000;

std::string describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+"
        + std::to_string(r.y());
}

} // namespace

PortalFrameSource::PortalFrameSource(const QRect& area, bool pointer, const std::atomic<bool>& stop)
    : area_(area), cast_(pointer, stop), frames_(cast_.remote(), cast_.stream().node)
{
    const QRect monitor = cast_.stream().monitor;
    // A desktop that does not say where the monitor lies casts only one:
    // it is taken to start at the layout's origin.
    if (monitor.isValid() && !monitor.intersects(area_))
        throw DesktopError(DesktopFailure::Refused, "the monitor chosen for the screen cast (" + describe(monitor)
                + ") does not show the area to record (" + describe(area_) + ")");
    frames_.useNewest(
        [this, monitor](const QImage& frame) {
            const QRect screen = monitor.isValid() ? monitor : QRect(QPoint(0, 0), frame.size());
            frameSize_ = AreaPictureSize(frame.size(), screen, area_);
        },
        kFirstFrameTimeoutMs);
}

void PortalFrameSource::grabInto(Bitmap& frame)
{
    const QRect monitor = cast_.stream().monitor;
    frames_.useNewest(
        [&](const QImage& picture) {
            CropInto(picture, monitor.isValid() ? monitor : QRect(QPoint(0, 0), picture.size()), area_, frame);
        },
        kFirstFrameTimeoutMs);
}

} // namespace lv
