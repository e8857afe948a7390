/*
 * Serves the desktop interface through the portal, with screen geometry, scale and global keys
 * supplied by functions passed in at construction. A single picture is taken as an asynchronous
 * screenshot of the whole desktop and then cropped, while recordings get a separate frame source.
 * Failures of a grab travel inside its result rather than as exceptions.
 */
#include "platform/portal/PortalDesktop.h"

#include "platform/portal/PortalFrameSource.h"
#include "platform/portal/PortalPicture.h"
#include "platform/portal/PortalScreenshot.h"

#include <QPointer>

#include <cmath>

#include <utility>

namespace lv {

bool TPortalDesktop::Available()
{
    return PortalOffersScreenshot();
}

TPortalDesktop::TPortalDesktop(DesktopLayout layout, GlobalKeyMaker keys)
    : layout_(std::move(layout)), keys_(std::move(keys))
{
}

DesktopCapabilities TPortalDesktop::capabilities() const
{
    DesktopCapabilities can = DesktopCapability::RegionByCoordinates;
    // Global keys are announced only when a maker was supplied, in step with makeGlobalKey, which
    // otherwise gives null.
    if (keys_)
        can |= DesktopCapability::GlobalKeys;
    return can;
}

std::unique_ptr<IGlobalKey> TPortalDesktop::makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
    std::function<void()> pressed)
{
    return keys_ ? keys_(name, key, std::move(pressed)) : nullptr;
}

TPortalDesktop::~TPortalDesktop() = default;

QRect TPortalDesktop::screenRect()
{
    return layout_.screen ? layout_.screen() : QRect();
}

QRect TPortalDesktop::primaryMonitorRect()
{
    return layout_.primary ? layout_.primary() : QRect();
}

QSize TPortalDesktop::pictureSize(const QRect& area)
{
    const double scale = layout_.scale ? layout_.scale(area) : 1.0;
    const QRect screen = screenRect();
    // Without scaling, or without a known screen to scale, one logical pixel counts as one picture
    // pixel.
    if (scale <= 1.0 || screen.isEmpty())
        return area.size();
    try {
        // Rounded rather than cut off: a screen 1366 wide at scale 1.25 gives 1707.5, hence 1708.
        const QSize physical(static_cast<int>(std::lround(screen.width() * scale)),
            static_cast<int>(std::lround(screen.height() * scale)));
        return AreaPictureSize(physical, screen, area);
    } catch (const DesktopError&) {
        return area.size();
    }
}

void TPortalDesktop::grab(const QRect& rect, std::function<void(GrabResult)> done)
{
    // An empty area is answered at once with a default result, and no portal call is made.
    if (rect.isEmpty()) {
        done({});
        return;
    }
    // The call deletes itself once it has answered; `calls_` deletes those
    // still waiting when the backend goes.
    auto call = std::make_shared<QPointer<PortalScreenshot>>();
    *call = new PortalScreenshot(
        [this, rect, call, done = std::move(done)](ScreenshotAnswer answer) {
            // The shared pointer exists before the call object does, so this function can capture
            // it and find the object later. Deletion is deferred because the object may still be
            // running the code that brought us here.
            if (*call)
                (*call)->deleteLater();
            GrabResult result;
            try {
                if (answer.error)
                    std::rethrow_exception(answer.error);
                // Taken out of its file first: whatever follows, the file is gone.
                const QImage desktop = DecodePortalPicture(TakePortalFile(answer.uri));
                result.picture = CropToArea(desktop, screenRect(), rect);
            } catch (...) {
                // Catches errors from the portal, the file, the decoding and the cropping alike.
                result.error = std::current_exception();
            }
            // Outside the try block, so an exception thrown by the receiver is not mistaken for a
            // failed grab and reported to it a second time.
            done(std::move(result));
        },
        &calls_);
}

std::unique_ptr<IFrameSource> TPortalDesktop::openFrameSource(const QRect& area, bool pointer,
    const std::atomic<bool>& stop)
{
    return std::make_unique<PortalFrameSource>(area, pointer, stop);
}

} // namespace lv
