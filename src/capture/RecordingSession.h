#pragma once
// One recording of a desktop area into an animated GIF or WebP, from the first frame
// to the finished file: the frames come from the desktop backend's frame
// source (the pointer drawn in where it can), the grab loop keeps the rhythm
// and the encoder writes as it goes. RecordArea runs it on the caller's
// thread (the command line); TRecordingSession on a thread of its own, so
// that a window stays responsive.
#include "capture/RecordingLoop.h"
#include "desktop/DesktopBackend.h"
#include "gif/GIFTypes.h"
#include "kinds/CaptureKinds.h"
#include "platform/ProcessExitHook.h"
#include "platform/RecordingEncoder.h"

#include <QRect>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace lv {

class FileStream;
class Stream;

// An area a file of the format can hold: not empty, and each side within
// the format's limit (a GIF's 16-bit fields, a WebP frame's 16383 pixels).
bool IsRecordableArea(const QRect& area, RecordingFormat format);

// What the recording's thread learns of the program's own windows, asked
// right before and right after each grab: whether none of them covers the
// area now, and a stamp that changes whenever one of them moves or shows.
struct TOwnWindowsLook {
    bool clear = true;
    std::uint64_t stamp = 0;
};
using OwnWindowsProbe = std::function<TOwnWindowsLook()>;

struct TRecordingRequest {
    // A recording that lasts until it is stopped; the loop wants an end all the same.
    static constexpr std::int64_t kUntilStoppedUs = std::numeric_limits<std::int64_t>::max() / 4;

    QRect area;        // desktop coordinates, device pixels
    int fps = 0;
    bool pointer = true;
    RecordingFormat format = kDefaultRecordingFormat;
    // Exact: every pixel as grabbed (a lossless WebP). Compact: near colours
    // (a lossy WebP), smaller files.
    gif::TGIFQuality quality = gif::TGIFQuality::Exact;
    int startDelayMs = 0; // before the first grab
    std::int64_t durationUs = kUntilStoppedUs;
    // Frames grabbed but not yet encoded that the recording may hold: past
    // them, ticks are skipped until the encoder catches up.
    std::size_t encoderSlots = TRecordingEncoder::kDefaultSlots;
    // Held from the start until SetHeld(false): the first frame waits for a
    // caller that can tell only once the session is made whether a window of
    // its own covers the area.
    bool startHeld = false;
    // A frame is kept only when the area was clear both before and after its
    // grab, with the same stamp: a window of ours that moved over the area
    // (or over it and away again) meanwhile may be in the picture. Otherwise
    // the frame before lasts longer; before the first frame kept, the
    // recording waits. Empty: no window of ours is ever near.
    OwnWindowsProbe ownWindows;
};

// What a running recording is steered by and tells back, shared with
// another thread.
struct TRecordingControls {
    const std::atomic<bool>& stop;
    // While held, the frames repeat the last one grabbed (our own menus and
    // dialogs over the area stay out), and before the first frame the
    // recording waits. Null: never held.
    const std::atomic<bool>* held = nullptr;
    std::atomic<std::size_t>* frames = nullptr; // counts the frames taken so far, held ones too; may be null
    std::atomic<std::size_t>* skipped = nullptr; // counts the frames due but not taken so far; may be null
};

// Records frames of `source` (opened for `request.area` on this thread) into
// `target` until the duration is over or `stop` turns true, and finishes the
// file. Raises what stopped it: DesktopError when the desktop stops
// delivering frames, StreamError when the file cannot be written.
TRecordingResult RecordArea(IFrameSource& source, const TRecordingRequest& request, Stream& target,
    const TRecordingControls& controls, IRecordingClock& clock);

class TRecordingSession {
public:
    // Creates `path` (never over an existing file: FileExistsError; other
    // failures StreamError) and starts recording on a thread of its own.
    // `ended` is called on that thread once the file is finished, whether by
    // Stop() or by a failure; when the desktop gave no frame at all, the file
    // is removed instead. `clock` (the steady clock when null) and `desktop`
    // must outlive the session.
    TRecordingSession(const std::string& path, const TRecordingRequest& request, IDesktopBackend& desktop,
        std::function<void()> ended, IRecordingClock* clock = nullptr);
    // Stops and waits: the file is always finished.
    ~TRecordingSession();
    TRecordingSession(const TRecordingSession&) = delete;
    TRecordingSession& operator=(const TRecordingSession&) = delete;

    void Stop() { stop_.store(true); }
    void SetHeld(bool held) { held_.store(held); }
    const QRect& Area() const { return area_; }
    std::size_t Frames() const { return frames_.load(); }   // taken so far
    std::size_t Skipped() const { return skipped_.load(); } // due so far but not taken
    // Waits for the thread; then raises what ended the recording, if anything
    // did (DiskFullError for a full disk, StreamError for another write that
    // failed, DesktopError from the desktop).
    TRecordingResult Finish();

private:
    void Run(TRecordingRequest request);
    void StopAndWait();

    const std::string path_;
    std::unique_ptr<FileStream> file_;
    IDesktopBackend& desktop_;
    std::function<void()> ended_;
    std::unique_ptr<IRecordingClock> ownClock_;
    IRecordingClock& clock_;
    const QRect area_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<std::size_t> skipped_{0};
    TRecordingResult result_;
    std::exception_ptr error_;
    std::thread thread_; // starts once everything above is ready
    // When the display goes away, Qt ends the process with exit(): the file
    // is finished then too, its last frames included.
    TProcessExitHook finishAtExit_{[this] { StopAndWait(); }};
};

} // namespace lv
