#include "platform/wlroots/WlrootsDesktop.h"

#include "platform/wlroots/GrimProcess.h"
#include "platform/wlroots/PpmPicture.h"
#include "platform/wlroots/ScreencopyProbe.h"
#include "platform/wlroots/SwayIpc.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace lv {

namespace {

// The outputs as sway lays them out; none without its IPC.
std::vector<SwayOutput> outputs(bool swayIpc)
{
    return swayIpc ? ParseSwayOutputs(SwayMessage(SwayQuery::GetOutputs)) : std::vector<SwayOutput>{};
}

QRect boundingRect(const std::vector<SwayOutput>& all)
{
    QRect united;
    for (const SwayOutput& output : all)
        united |= output.rect;
    return united;
}

// The part of `area` on some output (the whole of it when the outputs are
// not known: grim then says what it cannot read).
QRect visiblePart(const QRect& area, const std::vector<SwayOutput>& all)
{
    return all.empty() ? area : area & boundingRect(all);
}

// grim's own choice of scale for an area: the greatest of the outputs it
// touches. Unset when the outputs are not known.
std::optional<double> scaleOf(const QRect& area, const std::vector<SwayOutput>& all)
{
    std::optional<double> scale;
    for (const SwayOutput& output : all) {
        if (output.rect.intersects(area) && output.scale > scale.value_or(0.0))
            scale = output.scale;
    }
    return scale;
}

// Pixels for `logical` desktop units at `scale`, as grim rounds them.
int physical(int logical, double scale)
{
    return static_cast<int>(logical * scale);
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

[[noreturn]] void wrongSize(const QSize& got, const QSize& wanted)
{
    throw DesktopError(DesktopFailure::Refused,
        "grim's picture is " + std::to_string(got.width()) + "x" + std::to_string(got.height()) + " pixels, not the "
            + std::to_string(wanted.width()) + "x" + std::to_string(wanted.height()) + " asked for");
}

// Without the outputs' scale the picture can only be checked for keeping
// the area's proportions at some scale of at least 1.
void checkProportions(const QSize& got, const QRect& area)
{
    const double scale = static_cast<double>(got.width()) / area.width();
    if (scale < 1.0 || std::abs(got.height() - area.height() * scale) > 1.0)
        wrongSize(got, area.size());
}

void fillWhite(Bitmap& bitmap)
{
    std::memset(bitmap.bits(), 0xFF, bitmap.byteSize());
}

// Runs grim for `request` and writes its picture, which must be `wanted`
// pixels, into `target` at `at`.
void copyGrab(const GrimRequest& request, QSize wanted, Bitmap& target, QPoint at)
{
    const QByteArray file = RunGrim(request);
    const PpmPicture picture = ParsePpm(bytesOf(file));
    if (picture.size != wanted)
        wrongSize(picture.size, wanted);
    CopyPpmInto(picture, target, at);
}

// The picture of `area` in physical pixels, parts off the outputs white.
Bitmap grabPicture(const QRect& area, const std::vector<SwayOutput>& all)
{
    if (all.empty()) {
        // Outputs unknown: grim reads the area or says why not, and the
        // picture's own size tells the scale.
        const QByteArray file = RunGrim({area, false, std::nullopt});
        const PpmPicture ppm = ParsePpm(bytesOf(file));
        checkProportions(ppm.size, area);
        Bitmap picture = Bitmap::ForOverwrite(ppm.size.width(), ppm.size.height(), PixelFormat::Bits32, true);
        CopyPpmInto(ppm, picture, QPoint(0, 0));
        return picture;
    }
    const QRect visible = area & boundingRect(all);
    const double scale = scaleOf(visible, all).value_or(1.0); // wholly off the outputs: all white
    Bitmap picture(physical(area.width(), scale), physical(area.height(), scale), PixelFormat::Bits32, true);
    if (!visible.isEmpty()) {
        const QPoint offset = visible.topLeft() - area.topLeft();
        copyGrab({visible, false, std::nullopt},
            QSize(physical(visible.width(), scale), physical(visible.height(), scale)), picture,
            QPoint(physical(offset.x(), scale), physical(offset.y(), scale)));
    }
    return picture;
}

class GrimFrameSource final : public IFrameSource {
public:
    GrimFrameSource(const QRect& area, const QRect& visible, bool pointer)
        : area_(area), visible_(visible), pointer_(pointer)
    {
    }

    void grabInto(Bitmap& frame) override
    {
        if (frame.pixelFormat() != PixelFormat::Bits32 || frame.width() != area_.width()
            || frame.height() != area_.height())
            throw InvalidGraphicOperation("a frame must be a 32-bit bitmap of the recorded area's size");
        if (visible_ != area_)
            fillWhite(frame);
        // One pixel per desktop unit, whatever the outputs' scale: frames have the area's size.
        if (!visible_.isEmpty())
            copyGrab({visible_, pointer_, 1.0}, visible_.size(), frame, visible_.topLeft() - area_.topLeft());
    }

private:
    QRect area_;
    QRect visible_;
    bool pointer_;
};

} // namespace

bool TWlrootsDesktop::Available()
{
    return GrimInstalled() && CompositorOffersScreencopy();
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
    return boundingRect(outputs(swayIpc_));
}

QRect TWlrootsDesktop::primaryMonitorRect()
{
    // sway has no primary output: the focused one stands for it.
    const std::vector<SwayOutput> all = outputs(swayIpc_);
    for (const SwayOutput& output : all) {
        if (output.focused)
            return output.rect;
    }
    return all.empty() ? QRect() : all.front().rect;
}

void TWlrootsDesktop::grab(const QRect& rect, std::function<void(GrabResult)> done)
{
    GrabResult result;
    try {
        if (!rect.isEmpty())
            result.picture = grabPicture(rect, outputs(swayIpc_));
    } catch (...) {
        result.error = std::current_exception();
    }
    done(std::move(result));
}

QSize TWlrootsDesktop::pictureSize(const QRect& area)
{
    const std::vector<SwayOutput> all = outputs(swayIpc_);
    const double scale = scaleOf(visiblePart(area, all), all).value_or(1.0);
    return {physical(area.width(), scale), physical(area.height(), scale)};
}

std::unique_ptr<IFrameSource> TWlrootsDesktop::openFrameSource(const QRect& area, bool pointer)
{
    RequireGrim();
    return std::make_unique<GrimFrameSource>(area, visiblePart(area, outputs(swayIpc_)), pointer);
}

std::optional<DesktopWindow> TWlrootsDesktop::foregroundWindow()
{
    if (!swayIpc_)
        return std::nullopt;
    return ParseSwayFocusedWindow(SwayMessage(SwayQuery::GetTree));
}

} // namespace lv
