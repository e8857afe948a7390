#pragma once
// An area of the desktop copied through wlr-screencopy: one region for each
// output it touches, all asked for at once. The buffers stay from one copy to
// the next (a recording asks for the same area again and again) and are made
// anew only when the compositor asks for another layout.
#include "platform/wlroots/ScreencopyPixels.h"
#include "platform/wlroots/WaylandConnection.h"

#include <QRect>

#include <memory>
#include <vector>

namespace lv {

class ScreencopyArea {
public:
    // The parts of `area` (desktop logical coordinates) on the connection's
    // outputs; none when it lies on no output.
    ScreencopyArea(WaylandConnection& connection, const QRect& area);
    ~ScreencopyArea();
    ScreencopyArea(const ScreencopyArea&) = delete;
    ScreencopyArea& operator=(const ScreencopyArea&) = delete;

    // Has the compositor copy every part now, the pointer drawn in when
    // `pointer`. Raises DesktopError(Refused) saying why when a part fails,
    // is offered only in formats we cannot read, or takes too long.
    void copy(bool pointer);

    int partCount() const;
    // Where part `i` lies, in desktop logical coordinates.
    QRect partArea(int i) const;
    // Its pixels from the last copy(): in the output's own pixels.
    CopiedPixels partPixels(int i) const;

    struct Region; // one output's part, with its frame and buffer

private:
    WaylandConnection& connection_;
    std::vector<std::unique_ptr<Region>> regions_;
};

} // namespace lv
