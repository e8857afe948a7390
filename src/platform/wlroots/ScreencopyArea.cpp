/*
 * Copies an area of the desktop, output by output, into shared memory buffers. The constructor
 * cuts the area into one Region for each output it touches; copy() asks for a frame for each and
 * dispatches events until all have finished. The listener's callbacks move a Region through its
 * stages, from the description of the buffer to the copy and its result. The callbacks only note a
 * failure, and copy() raises it once the waiting is over. partPixels() then reads the buffers.
 */
#include "platform/wlroots/ScreencopyArea.h"

#include "desktop/DesktopFailure.h"
#include "platform/wlroots/ShmBuffer.h"

#include "platform/wlroots/protocol/wlr-screencopy-unstable-v1-client.h"

#include <wayland-client.h>

#include <optional>
#include <string>

namespace lv {

// One output's share of the area and the state of its current copy. The frame lives for one copy,
// while the buffer is kept for the next. The destructor's body ends the frame before the members,
// and so the buffer, are released.
struct ScreencopyArea::Region {
    enum class Stage { Idle, Describing, Copying, Ready, Failed };

    WaylandConnection* connection = nullptr;
    const WaylandOutput* output = nullptr;
    QRect area;
    std::unique_ptr<ShmBuffer> buffer;
    zwlr_screencopy_frame_v1* frame = nullptr;
    Stage stage = Stage::Idle;
    std::optional<ShmLayout> offered;         // the first layout in a format we read
    std::uint32_t unreadableFormat = 0;        // the last other format offered, for the reason
    bool yInvert = false;
    std::string failure;

    ~Region() { endFrame(); }

    void endFrame()
    {
        if (frame != nullptr)
            zwlr_screencopy_frame_v1_destroy(frame);
        frame = nullptr;
    }

    // A failed region counts as finished too, or the wait in copy() would go on for an answer that
    // has already come.
    bool finished() const { return stage == Stage::Ready || stage == Stage::Failed; }

    void fail(std::string why)
    {
        stage = Stage::Failed;
        failure = std::move(why);
    }

    // Every buffer kind was described: the copy is asked for, into a buffer
    // of the layout offered. Called from libwayland: nothing may be thrown
    // through it.
    void startCopy() noexcept
    {
        // Only the first call for a frame asks for a copy: later ones find the stage already at
        // Copying or Failed.
        if (stage != Stage::Describing)
            return;
        if (!offered) {
            fail("the compositor offers the screen of " + outputName() + " only in pixel format "
                + ShmFormatName(unreadableFormat) + ", and we read XRGB8888 and ARGB8888");
            return;
        }
        try {
            // A buffer from an earlier copy is used again if format, size and stride are all the
            // same; a changed output mode, say, brings a new one.
            if (!buffer || !(buffer->layout() == *offered))
                buffer = std::make_unique<ShmBuffer>(connection->shm(), *offered);
        } catch (const std::exception& e) {
            fail(e.what());
            return;
        }
        zwlr_screencopy_frame_v1_copy(frame, buffer->buffer());
        stage = Stage::Copying;
    }

    std::string outputName() const { return output->name.empty() ? std::string("an output") : output->name; }

    static Region& of(void* data) { return *static_cast<Region*>(data); }

    static void onBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
        std::uint32_t height, std::uint32_t stride)
    {
        Region& self = of(data);
        // The first readable layout wins, and later readable ones are ignored. Other formats are
        // only remembered for the message in startCopy().
        if (IsReadableShmFormat(format) && !self.offered)
            self.offered = ShmLayout{format, static_cast<int>(width), static_cast<int>(height), static_cast<int>(stride)};
        else if (!IsReadableShmFormat(format))
            self.unreadableFormat = format;
        // Before version 3 the one buffer event is the whole description.
        if (self.connection->screencopyVersion() < 3)
            self.startCopy();
    }
    static void onFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
    {
        of(data).yInvert = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
    }
    static void onReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t)
    {
        of(data).stage = Stage::Ready;
    }
    static void onFailed(void* data, zwlr_screencopy_frame_v1*)
    {
        Region& self = of(data);
        self.fail("the compositor could not copy the screen of " + self.outputName());
    }
    static void onDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void onDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void onBufferDone(void* data, zwlr_screencopy_frame_v1*) { of(data).startCopy(); }
};

namespace {

// libwayland keeps this pointer and picks handlers by position, so the table must outlive the
// frames and follow the protocol's event order. The events we ignore need a handler as well, since
// a null entry aborts the program.
constexpr zwlr_screencopy_frame_v1_listener kFrameListener{ScreencopyArea::Region::onBuffer,
    ScreencopyArea::Region::onFlags, ScreencopyArea::Region::onReady, ScreencopyArea::Region::onFailed,
    ScreencopyArea::Region::onDamage, ScreencopyArea::Region::onDmabuf, ScreencopyArea::Region::onBufferDone};

} // namespace

ScreencopyArea::ScreencopyArea(WaylandConnection& connection, const QRect& area) : connection_(connection)
{
    for (const WaylandOutput& output : connection.outputs()) {
        // With outputs at x 0 and 1920, each 1920 wide, an area from x 1900 that is 200 wide gives
        // parts of 20 and 180.
        const QRect part = area & output.logical;
        if (part.isEmpty())
            continue;
        auto region = std::make_unique<Region>();
        region->connection = &connection;
        // copy() uses this pointer again, so the output must stay in place as long as this object
        // lives.
        region->output = &output;
        region->area = part;
        regions_.push_back(std::move(region));
    }
}

ScreencopyArea::~ScreencopyArea() = default;

void ScreencopyArea::copy(bool pointer)
{
    for (const auto& region : regions_) {
        // The request counts from the output's own corner: x 2000 on an output that starts at 1920
        // is sent as 80.
        const QRect local = region->area.translated(-region->output->logical.topLeft());
        region->endFrame();
        region->stage = Region::Stage::Describing; // the frame's buffer events start the copy
        region->offered.reset();
        region->yInvert = false;
        region->frame = zwlr_screencopy_manager_v1_capture_output_region(connection_.screencopy(), pointer ? 1 : 0,
            region->output->output, local.x(), local.y(), local.width(), local.height());
        zwlr_screencopy_frame_v1_add_listener(region->frame, &kFrameListener, region.get());
    }
    try {
        connection_.dispatchUntil(
            [this] {
                // With no regions this is true at once, and copy() does nothing.
                for (const auto& region : regions_) {
                    if (!region->finished())
                        return false;
                }
                return true;
            },
            "a copy of the screen");
    } catch (...) {
        // Without their frames, the regions get no more events from the abandoned copy during a
        // later dispatch.
        for (const auto& region : regions_)
            region->endFrame();
        throw;
    }
    for (const auto& region : regions_) {
        region->endFrame();
        // The first failed region decides the message. Frames of the regions after it are ended by
        // the next copy() or the destructor.
        if (region->stage == Region::Stage::Failed)
            throw DesktopError(DesktopFailure::Refused, region->failure);
    }
}

int ScreencopyArea::partCount() const
{
    return static_cast<int>(regions_.size());
}

QRect ScreencopyArea::partArea(int i) const
{
    return regions_.at(static_cast<std::size_t>(i))->area;
}

// The result points into the region's buffer: it holds until the next copy(), which may overwrite
// or replace that memory. A part that is not Ready gives an empty value with null bytes.
CopiedPixels ScreencopyArea::partPixels(int i) const
{
    const Region& region = *regions_.at(static_cast<std::size_t>(i));
    if (region.stage != Region::Stage::Ready)
        return {};
    const ShmLayout& layout = region.buffer->layout();
    return {region.buffer->bytes(), layout.width, layout.height, static_cast<std::size_t>(layout.stride),
        region.yInvert};
}

} // namespace lv
