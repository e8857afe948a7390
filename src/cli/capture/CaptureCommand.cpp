#include "cli/capture/CaptureCommand.h"

#include "capture/AppPaths.h"
#include "capture/CapturePipeline.h"
#include "capture/CaptureWriter.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"
#include "cli/StagedOutput.h"
#include "cli/TerminalText.h"
#include "cli/capture/CliCaptureHost.h"
#include "output/Clipboard.h"
#include "platform/session/ChooseDesktop.h"
#include "platform/x11/DisplayConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace lv::cli {

namespace {

QString capturesFolder(const CaptureOptions& options)
{
    if (options.folder)
        return QString::fromLocal8Bit(*options.folder);
    return GetPrivateProfileString(settings::kSection, settings::kCapturesFolder,
        DefaultCapturesFolder(), SettingsFilePath());
}

constexpr const char* kNoDisplayText
    = "lentevisor-cli: no X display to capture from (is DISPLAY set and the X server running?)\n";

// The name the capture gets in the private folder of -o; the folder is new
// and holds nothing else, so the pipeline takes this name as it is.
constexpr const char* kStagedPattern = "capture";

// Waits --delay and runs the capture; on a file of the captures folder,
// prints its path; with -o, moves the file onto FILE or copies it to
// standard output. False when it failed (the host has said why).
bool capture(const CaptureOptions& options)
{
    // --delay: time to open a menu or bring a window to the front before the
    // screen is read. It comes before the private folder of -o is made, so
    // that a wait cut short leaves nothing behind.
    std::this_thread::sleep_for(options.delay);

    // With -o the pipeline saves into a private folder of its own; the file is
    // moved onto FILE (or copied to standard output) once it is complete.
    CaptureOptions pipelineOptions = options;
    std::optional<StagedOutput> staged;
    if (options.output) {
        staged.emplace(*options.output);
        pipelineOptions.pattern = kStagedPattern;
        SharedState().CapturesFolder = QFile::decodeName(QByteArray::fromStdString(staged->folder()));
    } else {
        SharedState().CapturesFolder = capturesFolder(options);
    }
    CliCaptureHost host(pipelineOptions);
    const std::unique_ptr<IDesktopBackend> desktop = ChooseDesktop();
    TCaptureFileWriter writer;
    TCapturePipeline pipeline(host, *desktop, writer);
    pipeline.run();
    if (host.failed())
        return false;
    if (staged) { // the user knows the name: nothing is printed, as with scrot and maim
        staged->deliver(QFile::encodeName(host.savedPath()).toStdString());
        return true;
    }
    // File names hold no control characters, but the folder may.
    if (options.format != OutputFormat::Clipboard)
        std::printf("%s\n", TerminalSafe(host.savedPath().toLocal8Bit().toStdString()).c_str());
    return true;
}

// The clipboard of X lives in its owner: stay until another program owns it.
int keepClipboard()
{
    if (!OwnsClipboard())
        return 0;
    std::fputs("lentevisor-cli: the picture was copied to the clipboard; it stays there until another program "
               "takes the clipboard over.\n",
        stderr);
    ServeClipboardUntilTaken();
    return 0;
}

} // namespace

int RunCapture(const CaptureOptions& options, int argc, char** argv)
{
    // Qt's GUI side (platform plugin, fonts, input methods) costs more than
    // the capture itself; only the clipboard needs it. A file capture talks
    // to the display through a connection of its own.
    if (options.format != OutputFormat::Clipboard) {
        // A wlroots compositor is read through its own protocol: no X display is needed.
        if (ChoosesWlroots()) {
            QCoreApplication app(argc, argv);
            return capture(options) ? 0 : 1;
        }
        const DisplayConnection display;
        if (!display.isOpen()) {
            std::fputs(kNoDisplayText, stderr);
            return 1;
        }
        QCoreApplication app(argc, argv);
        return capture(options) ? 0 : 1;
    }

    if (!DisplayConnection::reachable()) {
        std::fputs(kNoDisplayText, stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (app.nativeInterface<QNativeInterface::QX11Application>() == nullptr) {
        std::fputs("lentevisor-cli: no X display to capture from\n", stderr);
        return 1;
    }
    return capture(options) ? keepClipboard() : 1;
}

} // namespace lv::cli
