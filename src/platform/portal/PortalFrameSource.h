#pragma once
// A recording's frames on a desktop read through its portal: one monitor's
// screen cast, the area cut out of each frame in physical pixels.
#include "desktop/DesktopBackend.h"
#include "platform/portal/PipeWireFrames.h"
#include "platform/portal/PortalScreenCast.h"

#include <atomic>
#include <memory>

namespace lv {

class PortalFrameSource final : public IFrameSource {
public:
    // Opens the cast (asking the user the first time, until `stop`) and
    // waits for its first frame. Raises DesktopError when there is none, or
    // when the monitor cast does not show `area` at all.
    PortalFrameSource(const QRect& area, bool pointer, const std::atomic<bool>& stop);

    QSize frameSize() const override { return frameSize_; }
    void grabInto(Bitmap& frame) override;

private:
    QRect area_;
    PortalScreenCast cast_;
    PipeWireFrames frames_;
    QSize frameSize_;
};

} // namespace lv
