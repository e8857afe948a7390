/*
 * Reports the stored failure in two ways: grab() passes it to the callback before returning,
 * openFrameSource() throws it.
 */
#include "desktop/UnreadableDesktop.h"

namespace lv {

void TUnreadableDesktop::grab(const QRect&, std::function<void(GrabResult)> done)
{
    GrabResult result;
    result.error = std::make_exception_ptr(DesktopError(failure_, detail_));
    done(std::move(result));
}

std::unique_ptr<IFrameSource> TUnreadableDesktop::openFrameSource(const QRect&, bool, const std::atomic<bool>&)
{
    throw DesktopError(failure_, detail_);
}

} // namespace lv
