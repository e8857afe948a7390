#include "platform/wlroots/WlrootsDesktop.h"

#include "platform/wlroots/ScreencopyArea.h"
#include "platform/wlroots/ScreencopyProbe.h"
#include "platform/wlroots/SwayIpc.h"
#include "platform/wlroots/WaylandConnection.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lv {

namespace {

// Pixels for `logical` desktop units at `scale`, rounded down.
int physical(int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

bool coversArea(const ScreencopyArea& copy, const QRect& area)
{
    int covered = 0;
    for (int i = 0; i < copy.partCount(); ++i)
        covered += copy.partArea(i).width() * copy.partArea(i).height();
    return covered == area.width() * area.height(); // the outputs' parts never overlap
}

// The picture of `area` in physical pixels, at the greatest scale of the
// outputs it touches; parts off the outputs white.
Bitmap grabPicture(const QRect& area)
{
    WaylandConnection connection;
    ScreencopyArea copy(connection, area);
    copy.copy(false);
    double scale = 1.0;
    for (int i = 0; i < copy.partCount(); ++i)
        scale = std::max(scale, static_cast<double>(copy.partPixels(i).width) / copy.partArea(i).width());
    const int width = physical(area.width(), scale);
    const int height = physical(area.height(), scale);
    // A device-dependent bitmap starts white: only what the outputs miss stays so.
    Bitmap picture = coversArea(copy, area) ? Bitmap::ForOverwrite(width, height, PixelFormat::Bits32, true)
                                            : Bitmap(width, height, PixelFormat::Bits32, true);
    for (int i = 0; i < copy.partCount(); ++i) {
        const QRect part = copy.partArea(i).translated(-area.topLeft());
        const QRect to = QRect(physical(part.x(), scale), physical(part.y(), scale), physical(part.width(), scale),
            physical(part.height(), scale)) & QRect(0, 0, width, height);
        WritePixelsInto(copy.partPixels(i), picture, to);
    }
    return picture;
}

class ScreencopyFrameSource final : public IFrameSource {
public:
    ScreencopyFrameSource(const QRect& area, bool pointer)
        : area_(area), pointer_(pointer), copy_(connection_, area), covered_(coversArea(copy_, area))
    {
    }

    void grabInto(Bitmap& frame) override
    {
        if (frame.pixelFormat() != PixelFormat::Bits32 || frame.width() != area_.width()
            || frame.height() != area_.height())
            throw InvalidGraphicOperation("a frame must be a 32-bit bitmap of the recorded area's size");
        copy_.copy(pointer_);
        if (!covered_)
            std::memset(frame.bits(), 0xFF, frame.byteSize());
        // One pixel per desktop unit, whatever the outputs' scale: frames have the area's size.
        for (int i = 0; i < copy_.partCount(); ++i)
            WritePixelsInto(copy_.partPixels(i), frame, copy_.partArea(i).translated(-area_.topLeft()));
    }

private:
    QRect area_;
    bool pointer_;
    WaylandConnection connection_;
    ScreencopyArea copy_;
    bool covered_;
};

} // namespace

bool TWlrootsDesktop::Available()
{
    return CompositorOffersScreencopy();
}

TWlrootsDesktop::TWlrootsDesktop() : swayIpc_(SwayIpcAvailable()) {}

DesktopCapabilities TWlrootsDesktop::capabilities() const
{
    DesktopCapabilities can = DesktopCapability::RegionByCoordinates | DesktopCapability::PointerInFrames;
    if (swayIpc_)
        can |= DesktopCapability::ActiveWindow;
    return can;
}

QRect TWlrootsDesktop::screenRect()
{
    try {
        const WaylandConnection connection;
        QRect united;
        for (const WaylandOutput& output : connection.outputs())
            united |= output.logical;
        return united;
    } catch (const DesktopError&) {
        return {};
    }
}

QRect TWlrootsDesktop::primaryMonitorRect()
{
    // A wlroots compositor has no primary output: sway's focused one stands for it.
    if (swayIpc_) {
        for (const SwayOutput& output : ParseSwayOutputs(SwayMessage(SwayQuery::GetOutputs))) {
            if (output.focused)
                return output.rect;
        }
    }
    try {
        const WaylandConnection connection;
        return connection.outputs().empty() ? QRect() : connection.outputs().front().logical;
    } catch (const DesktopError&) {
        return {};
    }
}

void TWlrootsDesktop::grab(const QRect& rect, std::function<void(GrabResult)> done)
{
    GrabResult result;
    try {
        if (!rect.isEmpty())
            result.picture = grabPicture(rect);
    } catch (...) {
        result.error = std::current_exception();
    }
    done(std::move(result));
}

QSize TWlrootsDesktop::pictureSize(const QRect& area)
{
    // As grabPicture() scales: by the greatest scale of the outputs the area touches.
    double scale = 1.0;
    try {
        const WaylandConnection connection;
        for (const WaylandOutput& output : connection.outputs()) {
            if (output.logical.intersects(area) && !output.pixels.isEmpty())
                scale = std::max(scale, static_cast<double>(output.pixels.width()) / output.logical.width());
        }
    } catch (const DesktopError&) {
        // Told when a grab is asked for; until then the area's own size stands.
    }
    return {physical(area.width(), scale), physical(area.height(), scale)};
}

std::unique_ptr<IFrameSource> TWlrootsDesktop::openFrameSource(const QRect& area, bool pointer)
{
    return std::make_unique<ScreencopyFrameSource>(area, pointer);
}

std::optional<DesktopWindow> TWlrootsDesktop::foregroundWindow()
{
    if (!swayIpc_)
        return std::nullopt;
    return ParseSwayFocusedWindow(SwayMessage(SwayQuery::GetTree));
}

} // namespace lv
