#include "cli/capture/RecordCommand.h"

#include "capture/RecordingSession.h"
#include "cli/RecordingFile.h"
#include "cli/StagedOutput.h"
#include "cli/TerminalText.h"
#include "desktop/DesktopBackend.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/session/ChooseDesktop.h"
#include "platform/x11/DisplayConnection.h"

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

// Ctrl+C, SIGTERM and SIGHUP (the terminal closed) end the recording, not
// the program, while it lasts: the file still gets its last frame's delay.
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
        sigaction(SIGHUP, &action, &oldHup_);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGHUP, &oldHup_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

QRect recordedArea(const RecordOptions& options, IDesktopBackend& desktop)
{
    switch (options.mode) {
    case CaptureMode::ActiveWindow: {
        const std::optional<DesktopWindow> window = desktop.foregroundWindow();
        return window ? window->outerRect : QRect();
    }
    case CaptureMode::FullScreen: return desktop.screenRect();
    default: return {options.x, options.y, options.width, options.height};
    }
}

std::string rectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + ","
        + std::to_string(r.height());
}

// The part of `area` on the screen: frames of what is off it would only be
// white, and an area far larger than the screen would take gigabytes of
// them. Empty, with the reason told, when nothing of it is on the screen.
QRect onScreen(const QRect& area, IDesktopBackend& desktop)
{
    const QRect screen = desktop.screenRect();
    if (screen.isEmpty() || area.isEmpty() || screen.contains(area))
        return area;
    const QRect part = area.intersected(screen);
    if (part.isEmpty())
        std::fprintf(stderr, "lentevisor-cli: the area %s lies outside the screen (%s)\n", rectText(area).c_str(),
            rectText(screen).c_str());
    else
        std::fprintf(stderr, "lentevisor-cli: the area %s reaches past the screen (%s): recording %s\n",
            rectText(area).c_str(), rectText(screen).c_str(), rectText(part).c_str());
    return part;
}

void sayCannotWrite(const std::string& path, bool diskFull)
{
    if (diskFull)
        std::fprintf(stderr, "lentevisor-cli: cannot write the recording to \"%s\": %s\n", TerminalSafe(path).c_str(),
            kDiskFullError);
    else
        std::fprintf(stderr,
            "lentevisor-cli: cannot write the recording to \"%s\": check that the folder exists and can be written "
            "to\n",
            TerminalSafe(path).c_str());
}

// Why frames were skipped: grabs slower than the rate, an encoder behind, or both.
const char* skippedReason(const TRecordingResult& result)
{
    if (result.late == result.skipped)
        return "grabbing the screen took longer than a frame";
    if (result.late == 0)
        return "the encoder could not keep up";
    return "grabbing the screen took longer than a frame, and the encoder could not keep up";
}

} // namespace

int RunRecord(const RecordOptions& options, int argc, char** argv)
{
    // Qt's GUI side is of no use here, and its teardown alone (the font
    // configuration is loaded only to be freed) makes the stop late: the
    // recording talks to the display through a connection of its own (on a
    // wlroots compositor, a Wayland one: no X display is needed).
    std::optional<DisplayConnection> display;
    if (!ChoosesWlroots()) {
        display.emplace();
        if (!display->isOpen()) {
            std::fputs("lentevisor-cli: no X display to record from (is DISPLAY set and the X server running?)\n",
                stderr);
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    const std::unique_ptr<IDesktopBackend> desktop = ChooseDesktop();
    const QRect wanted = recordedArea(options, *desktop);
    const QRect area = onScreen(wanted, *desktop);
    if (area.isEmpty() && !wanted.isEmpty())
        return 1;
    const RecordingFormat format = RecordingFormatOfPath(options.output);
    if (area.isEmpty()) {
        std::fputs("lentevisor-cli: there is no area to record\n", stderr);
        return 1;
    }
    if (!IsRecordableArea(area, format)) {
        std::fprintf(stderr, "lentevisor-cli: the area %s is larger than a %s file can hold\n", rectText(area).c_str(),
            format == RecordingFormat::WebP ? "WebP" : "GIF");
        return 1;
    }

    TRecordingRequest request;
    request.area = area;
    request.fps = options.fps;
    request.pointer = options.pointer;
    request.format = format;
    request.quality = options.quality;
    request.durationUs = options.durationUs;
    // Before the file: a desktop that gives no frames leaves the user's file as it was.
    std::unique_ptr<IFrameSource> source;
    try {
        // Ctrl+C while the desktop asks which monitor to share ends the program.
        const std::atomic<bool> never{false};
        source = desktop->openFrameSource(area, options.pointer, never);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lentevisor-cli: cannot record the screen: %s\n", e.what());
        return 1;
    }
    // A file that exists is replaced only by a finished recording.
    std::optional<RecordingFile> file;
    try {
        file.emplace(options.output);
    } catch (const StreamError&) {
        sayCannotWrite(options.output, false);
        return 1;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "lentevisor-cli: %s\n", TerminalSafe(e.what()).c_str());
        return 1;
    }

    const StopSignals stopSignals;
    TSteadyRecordingClock clock;
    TRecordingResult result;
    try {
        result = RecordArea(*source, request, file->stream(), TRecordingControls{gStopRequested}, clock);
        file->finish();
    } catch (const StreamError&) {
        // The encoder only knows that a write fell short; the file knows why.
        sayCannotWrite(options.output, file->outOfSpace());
        return 1;
    } catch (const OutputError& e) {
        std::fprintf(stderr, "lentevisor-cli: %s; the recording is kept as \"%s\"\n", TerminalSafe(e.what()).c_str(),
            TerminalSafe(file->path()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lentevisor-cli: the recording stopped: %s\n", e.what());
        return 1;
    }
    if (result.skipped > 0)
        std::fprintf(stderr, "lentevisor-cli: %zu of %zu frames were skipped: %s\n", result.skipped, result.frames,
            skippedReason(result));
    if (options.output != kStandardStream) // else the GIF itself went there
        std::printf("%s\n", TerminalSafe(options.output).c_str());
    return 0;
}

} // namespace lv::cli
