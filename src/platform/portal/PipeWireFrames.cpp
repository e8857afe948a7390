/*
 * Receives a screen cast from PipeWire and lends its latest picture to a caller. The constructor
 * connects and offers formats; PipeWire's thread then reports the agreed size, is told which
 * buffers we can map, and parks each new buffer in the shared state. The reading side sleeps on
 * the loop until a buffer or a failure shows up, then wraps the buffer's memory without copying
 * it. Both sides meet only under the loop's lock, and a recorded failure is never cleared, so it
 * ends reading for good.
 */
#include "platform/portal/PipeWireFrames.h"

#include "desktop/DesktopFailure.h"
#include "platform/portal/PipeWireParams.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/buffer.h>
#include <spa/utils/result.h>
#include <spa/param/video/format-utils.h>

#include <chrono>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace lv {

namespace {

[[noreturn]] void refused(const std::string& detail)
{
    throw DesktopError(DesktopFailure::Refused, "the desktop's screen cast " + detail);
}

} // namespace

// Everything below `loop` is touched only with the loop's lock held (its own
// thread holds it while it calls us back).
struct PipeWireFrames::State {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    QSize size;                  // of the negotiated format
    pw_buffer* newest = nullptr; // held until a newer one comes
    std::string failure;         // why the stream ended, once it has

    static void onCoreError(void* data, std::uint32_t id, int, int res, const char* message)
    {
        auto* self = static_cast<State*>(data);
        // Only errors of the core itself end the cast here, and the first reason recorded is kept,
        // since later ones tend to be its consequences.
        if (id == PW_ID_CORE && self->failure.empty()) {
            self->failure = "failed: " + std::string(message ? message : spa_strerror(res));
            pw_thread_loop_signal(self->loop, false);
        }
    }

    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* error)
    {
        auto* self = static_cast<State*>(data);
        // Unconnected counts as an end only when the stream was in another state before. Other
        // changes return without waking the reader.
        if (state == PW_STREAM_STATE_ERROR && self->failure.empty())
            self->failure = "failed: " + std::string(error ? error : "no reason given");
        else if (state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED && self->failure.empty())
            self->failure = "was ended by the desktop";
        else
            return;
        pw_thread_loop_signal(self->loop, false);
    }

    static void onParamChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<State*>(data);
        // A null param means the format was cleared; the last size stays until a new format
        // arrives.
        if (param == nullptr || id != SPA_PARAM_Format)
            return;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (!LvParseVideoFormat(param, &width, &height)) {
            self->failure = "offers no picture format we read";
            pw_thread_loop_signal(self->loop, false);
            return;
        }
        self->size = QSize(static_cast<int>(width), static_cast<int>(height));
        std::uint8_t bytes[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
        // The buffer request answers the format: it can only be made once a format has been
        // agreed.
        const spa_pod* buffers = LvMappableBuffers(&builder);
        pw_stream_update_params(self->stream, &buffers, 1);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<State*>(data);
        // Only the newest counts: older ones queued behind it go back at once.
        pw_buffer* newest = nullptr;
        // With three buffers queued, the first two are handed back and the third is left in
        // newest.
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = buffer;
        }
        if (newest == nullptr)
            return;
        const spa_data& plane = newest->buffer->datas[0];
        // A buffer without pixels (the desktop sends one when only the
        // pointer moved) or one marked broken leaves the frame before.
        if (plane.data == nullptr || plane.chunk == nullptr || plane.chunk->size == 0
            || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0) {
            pw_stream_queue_buffer(self->stream, newest);
            return;
        }
        // The old buffer goes back only once a usable one has replaced it, so a reader always
        // finds the last good picture. Each buffer kept here is one the desktop cannot fill
        // meanwhile.
        if (self->newest)
            pw_stream_queue_buffer(self->stream, self->newest);
        self->newest = newest;
        pw_thread_loop_signal(self->loop, false);
    }
};

namespace {

// Value-initialised first, so callbacks that are not set stay null.
const pw_core_events kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = &PipeWireFrames::State::onCoreError;
    return events;
}();

const pw_stream_events kStreamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &PipeWireFrames::State::onStateChanged;
    events.param_changed = &PipeWireFrames::State::onParamChanged;
    events.process = &PipeWireFrames::State::onProcess;
    return events;
}();

// Holds the loop's lock for a scope.
class LoopLock {
public:
    // Being a scoped object, it also releases the lock when refused() or a caller's function
    // throws.
    explicit LoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
    ~LoopLock() { pw_thread_loop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pw_thread_loop* loop_;
};

} // namespace

PipeWireFrames::PipeWireFrames(int remote, std::uint32_t node) : state_(std::make_unique<State>())
{
    pw_init(nullptr, nullptr);
    State& s = *state_;
    s.loop = pw_thread_loop_new("lentevisor-cast", nullptr);
    if (s.loop == nullptr)
        refused("could not be read: PipeWire's thread did not start");
    // Made before the thread starts, so it needs no lock yet.
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
    if (s.context == nullptr || pw_thread_loop_start(s.loop) < 0)
        refused("could not be read: PipeWire did not start");
    // Held to the end of the constructor: no callback can run before the stream pointer and its
    // listener are in place.
    LoopLock lock(s.loop);
    // PipeWire closes the socket it is given when it disconnects: it gets a
    // copy of its own.
    const int copy = fcntl(remote, F_DUPFD_CLOEXEC, 3);
    // The copy is numbered 3 or higher, clear of the standard streams, and the connection is tried
    // only if copying worked.
    if (copy < 0 || (s.core = pw_context_connect_fd(s.context, copy, nullptr, 0)) == nullptr)
        refused("could not be read: PipeWire cannot be reached through the portal's socket");
    pw_core_add_listener(s.core, &s.coreListener, &kCoreEvents, &s);
    s.stream = pw_stream_new(s.core, "lentevisor",
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen",
            nullptr));
    if (s.stream == nullptr)
        refused("could not be read: PipeWire made no stream");
    pw_stream_add_listener(s.stream, &s.streamListener, &kStreamEvents, &s);
    std::uint8_t bytes[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
    // The pod lives in the array above, which must last until the connect call has read it.
    const spa_pod* formats = LvVideoFormats(&builder);
    // Mapping by PipeWire is what gives plane.data an address for memfd buffers.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(s.stream, PW_DIRECTION_INPUT, node, flags, &formats, 1) < 0)
        refused("could not be read: PipeWire refused to connect to the stream");
}

PipeWireFrames::~PipeWireFrames()
{
    State& s = *state_;
    if (s.loop == nullptr)
        return;
    {
        LoopLock lock(s.loop);
        if (s.stream) {
            // The held buffer belongs to the stream, so it is returned before the stream is
            // destroyed.
            if (s.newest)
                pw_stream_queue_buffer(s.stream, s.newest);
            pw_stream_destroy(s.stream);
        }
        if (s.core)
            pw_core_disconnect(s.core);
    }
    // Stopping joins the loop's thread, which may need the lock to finish, so the scope above has
    // released it. The context goes after that, when no thread uses it any more.
    pw_thread_loop_stop(s.loop);
    if (s.context)
        pw_context_destroy(s.context);
    pw_thread_loop_destroy(s.loop);
}

void PipeWireFrames::useNewest(const std::function<void(const QImage&)>& use, int timeoutMs)
{
    State& s = *state_;
    LoopLock lock(s.loop);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Checked again after each wake-up, because a signal or a timeout alone does not prove that a
    // picture came.
    while (s.newest == nullptr && s.failure.empty()) {
        // The wait takes whole seconds, so the rest is rounded up: 1500 ms left plus 999 is 2499,
        // which gives 2. Plain truncation would turn the last half second into no wait at all.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(
            deadline - std::chrono::steady_clock::now() + std::chrono::milliseconds(999));
        if (left.count() <= 0)
            refused("gave no picture within " + std::to_string(timeoutMs / 1000) + " seconds");
        pw_thread_loop_timed_wait(s.loop, static_cast<int>(left.count()));
    }
    // Tested before the picture is used: once the stream has failed, even a buffer still held is
    // refused.
    if (!s.failure.empty())
        refused(s.failure);
    const spa_data& plane = s.newest->buffer->datas[0];
    // The offset wraps within the buffer; the 1 avoids dividing by zero when maxsize is 0, and the
    // size check below then refuses the buffer.
    const std::size_t offset = plane.chunk->offset % (plane.maxsize ? plane.maxsize : 1);
    const auto stride = static_cast<qsizetype>(plane.chunk->stride);
    // Rows may be padded but not shorter than four bytes a pixel, which also rules out a negative
    // stride. At 1920x1080 with a stride of 7680, the buffer must hold 8294400 bytes past the
    // offset.
    if (s.size.isEmpty() || stride < s.size.width() * 4
        || offset + static_cast<std::size_t>(stride) * static_cast<std::size_t>(s.size.height()) > plane.maxsize)
        refused("sent a buffer that does not hold its picture");
    const QImage frame(static_cast<const uchar*>(plane.data) + offset, s.size.width(), s.size.height(), stride,
        QImage::Format_RGB32);
    // Runs with the lock held, so the buffer cannot be replaced under it; a slow function holds up
    // the stream's callbacks. A picture kept for later needs a deep copy.
    use(frame);
}

} // namespace lv
