#pragma once
// One recording of a screen area into an animated GIF: the grab loop runs on
// a thread of its own (with its own display connections, Qt's belongs to the
// GUI thread) and the encoder on another, so the window stays responsive.
#include "capture/RecordingLoop.h"
#include "platform/ProcessExitHook.h"

#include <QRect>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace lv {

class FileStream;

class TGifRecording {
public:
    struct Options {
        QRect area;        // root-window coordinates, device pixels
        int fps = 0;
        bool pointer = true;
        int startDelayMs = 0; // before the first grab
    };

    // Creates `path` (never over an existing file: FileExistsError; other
    // failures StreamError) and starts grabbing. `ended` is called on the
    // recording's thread once the file is finished, whether by Stop() or by
    // a failure (a full disk).
    TGifRecording(const std::string& path, const Options& options, std::function<void()> ended);
    // Stops and waits: the file is always finished.
    ~TGifRecording();
    TGifRecording(const TGifRecording&) = delete;
    TGifRecording& operator=(const TGifRecording&) = delete;

    void Stop() { stop_.store(true); }
    // While held, the frames repeat the last one grabbed: our own menus and
    // dialogs open over the area must not be recorded.
    void SetHeld(bool held) { held_.store(held); }
    const QRect& Area() const { return area_; } // as in Options

    std::size_t Frames() const { return frames_.load(); }
    // Waits for the thread; then raises what ended the recording, if anything
    // did (StreamError for a full disk, the grab's error).
    TRecordingResult Finish();

private:
    void Run(Options options);
    void StopAndWait();

    std::unique_ptr<FileStream> file_;
    std::function<void()> ended_;
    const QRect area_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::atomic<std::size_t> frames_{0};
    TRecordingResult result_;
    std::exception_ptr error_;
    std::thread thread_; // starts once everything above is ready
    // When the X server goes away, Qt ends the process with exit(): the file
    // is finished then too, its last frames included.
    TProcessExitHook finishAtExit_{[this] { StopAndWait(); }};
};

} // namespace lv
