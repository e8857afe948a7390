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

// The greatest scale of the outputs `area` touches (1 on none): the scale of
// its pictures.
double scaleOf(const WaylandConnection& connection, const QRect& area)
{
    double scale = 1.0;
    for (const WaylandOutput& output : connection.outputs()) {
        if (output.logical.intersects(area) && !output.pixels.isEmpty())
            scale = std::max(scale, static_cast<double>(output.pixels.width()) / output.logical.width());
    }
    return scale;
}

QSize physical(const QSize& logical, double scale)
{
    return {physical(logical.width(), scale), physical(logical.height(), scale)};
}

// Writes the last copy of `area` into `target`, a bitmap of the area at
// `scale`: each output's part at its place, scaled to fit.
void writeCopy(const ScreencopyArea& copy, const QRect& area, double scale, Bitmap& target)
{
    for (int i = 0; i < copy.partCount(); ++i) {
        const QRect part = copy.partArea(i).translated(-area.topLeft());
        const QRect to = QRect(QPoint(physical(part.x(), scale), physical(part.y(), scale)), physical(part.size(), scale))
            & QRect(0, 0, target.width(), target.height());
        WritePixelsInto(copy.partPixels(i), target, to);
    }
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
    const QSize size = physical(area.size(), scale);
    // A device-dependent bitmap starts white: only what the outputs miss stays so.
    Bitmap picture = coversArea(copy, area) ? Bitmap::ForOverwrite(size.width(), size.height(), PixelFormat::Bits32, true)
                                            : Bitmap(size.width(), size.height(), PixelFormat::Bits32, true);
    writeCopy(copy, area, scale, picture);
    return picture;
}

class ScreencopyFrameSource final : public IFrameSource {
public:
    ScreencopyFrameSource(const QRect& area, bool pointer)
        : area_(area), pointer_(pointer), copy_(connection_, area), covered_(coversArea(copy_, area)),
          scale_(scaleOf(connection_, area))
    {
    }

    // As a still grab of the area: in physical pixels.
    QSize frameSize() const override { return physical(area_.size(), scale_); }

    void grabInto(Bitmap& frame) override
    {
        if (frame.pixelFormat() != PixelFormat::Bits32 || QSize(frame.width(), frame.height()) != frameSize())
            throw InvalidGraphicOperation("a frame must be a 32-bit bitmap of the frame source's size");
        copy_.copy(pointer_);
        if (!covered_)
            std::memset(frame.bits(), 0xFF, frame.byteSize());
        writeCopy(copy_, area_, scale_, frame);
    }

private:
    QRect area_;
    bool pointer_;
    WaylandConnection connection_;
    ScreencopyArea copy_;
    bool covered_;
    double scale_;
};

} // namespace

bool TWlrootsDesktop::Available()
{
    return CompositorOffersScreencopy();
}

TWlrootsDesktop::TWlrootsDesktop(GlobalKeyMaker keys) : swayIpc_(SwayIpcAvailable()), keys_(std::move(keys)) {}

DesktopCapabilities TWlrootsDesktop::capabilities() const
{
    DesktopCapabilities can = DesktopCapability::RegionByCoordinates | DesktopCapability::PointerInFrames;
    if (swayIpc_)
        can |= DesktopCapability::ActiveWindow | DesktopCapability::PlacesWindows;
    if (keys_)
        can |= DesktopCapability::GlobalKeys;
    return can;
}

std::unique_ptr<IGlobalKey> TWlrootsDesktop::makeGlobalKey(const GlobalKeyName& name, QKeyCombination key,
    std::function<void()> pressed)
{
    return keys_ ? keys_(name, key, std::move(pressed)) : nullptr;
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
    try {
        return physical(area.size(), scaleOf(WaylandConnection(), area));
    } catch (const DesktopError&) {
        return area.size(); // told when a grab is asked for
    }
}

std::unique_ptr<IFrameSource> TWlrootsDesktop::openFrameSource(const QRect& area, bool pointer,
    const std::atomic<bool>& /*stop: nothing is asked*/)
{
    return std::make_unique<ScreencopyFrameSource>(area, pointer);
}

std::optional<DesktopWindow> TWlrootsDesktop::foregroundWindow()
{
    if (!swayIpc_)
        return std::nullopt;
    return ParseSwayFocusedWindow(SwayMessage(SwayQuery::GetTree));
}

bool TWlrootsDesktop::placeWindow(DesktopWindowId window, const QRect& geometry)
{
    return swayIpc_ && window != 0 && !geometry.isEmpty()
        && SwayRunCommand(QStringLiteral("[id=%1] resize set width %2 px height %3 px, move absolute position %4 %5")
                              .arg(window)
                              .arg(geometry.width())
                              .arg(geometry.height())
                              .arg(geometry.x())
                              .arg(geometry.y()));
}

} // namespace lv
