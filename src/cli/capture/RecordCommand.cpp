#include "cli/capture/RecordCommand.h"

#include "capture/RecordingLoop.h"
#include "cli/TerminalText.h"
#include "gif/GIFRecordingEncoder.h"
#include "platform/Errors.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/ForegroundWindow.h"
#include "platform/x11/PointerImage.h"
#include "platform/x11/ScreenGrab.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace lv::cli {

namespace {

std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void requestStop(int)
{
    gStopRequested.store(true);
}

// Ctrl+C and SIGTERM end the recording, not the program, while it lasts:
// the file still gets its last frame's delay and stays whole.
class StopSignals {
public:
    StopSignals()
    {
        gStopRequested.store(false);
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

QRect recordedArea(const RecordOptions& options)
{
    switch (options.mode) {
    case CaptureMode::ActiveWindow: return ForegroundWindow().outerRect;
    case CaptureMode::FullScreen: return ScreenRect();
    default: return {options.x, options.y, options.width, options.height};
    }
}

void sayCannotWrite(const std::string& path)
{
    std::fprintf(stderr,
        "lentevisor-cli: cannot write the recording to \"%s\": check that the folder exists and can be written to\n",
        TerminalSafe(path).c_str());
}

} // namespace

int RunRecord(const RecordOptions& options, int argc, char** argv)
{
    // Qt's GUI side is of no use here, and its teardown alone (the font
    // configuration is loaded only to be freed) makes the stop late: the
    // recording talks to the display through a connection of its own.
    const DisplayConnection display;
    if (!display.isOpen()) {
        std::fputs("lentevisor-cli: no X display to record from (is DISPLAY set and the X server running?)\n", stderr);
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QRect area = recordedArea(options);
    if (area.isEmpty() || area.width() > 0xFFFF || area.height() > 0xFFFF) {
        std::fputs("lentevisor-cli: there is no area to record\n", stderr);
        return 1;
    }

    std::optional<FileStream> file;
    try {
        file.emplace(options.output, FileCreation::ReplaceExisting);
    } catch (const StreamError&) {
        sayCannotWrite(options.output);
        return 1;
    }
    std::unique_ptr<PointerImage> pointer;
    if (options.pointer)
        pointer = std::make_unique<PointerImage>();
    const auto grab = [&](Bitmap& frame) {
        GrabScreenInto(area, frame);
        if (pointer)
            pointer->DrawInto(frame, area);
        return true;
    };

    const StopSignals stopSignals;
    TSteadyRecordingClock clock;
    TRecordingResult result;
    try {
        gif::TGIFRecordingEncoder encoder(*file, area.width(), area.height());
        result = RecordFrames(grab, encoder, options.fps, options.durationUs, gStopRequested, clock);
    } catch (const StreamError&) {
        sayCannotWrite(options.output);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lentevisor-cli: the recording stopped: %s\n", e.what());
        return 1;
    }
    if (result.skipped > 0)
        std::fprintf(stderr, "lentevisor-cli: %zu of %zu frames were skipped: the encoder could not keep up\n",
            result.skipped, result.frames);
    std::printf("%s\n", TerminalSafe(options.output).c_str());
    return 0;
}

} // namespace lv::cli
