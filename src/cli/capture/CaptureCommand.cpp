#include "cli/capture/CaptureCommand.h"

#include "capture/AppPaths.h"
#include "capture/CapturePipeline.h"
#include "capture/CaptureWriter.h"
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"
#include "cli/TerminalText.h"
#include "cli/capture/CliCaptureHost.h"
#include "cli/capture/XDisplay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdio>

namespace lv::cli {

namespace {

QString capturesFolder(const CaptureOptions& options)
{
    if (options.folder)
        return QString::fromLocal8Bit(*options.folder);
    return GetPrivateProfileString(settings::kSection, settings::kCapturesFolder,
        DefaultCapturesFolder(), SettingsFilePath());
}

// The clipboard of X lives in its owner: stay until another program owns it.
int keepClipboard(QGuiApplication& app)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return 0;
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QGuiApplication::quit();
    });
    std::fputs("lentevisor-cli: the picture was copied to the clipboard; it stays there until another program "
               "takes the clipboard over.\n",
        stderr);
    return app.exec() == 0 ? 0 : 1;
}

} // namespace

int RunCapture(const CaptureOptions& options, int argc, char** argv)
{
    if (!XDisplayReachable()) {
        std::fputs("lentevisor-cli: no X display to capture from (is DISPLAY set and the X server running?)\n",
            stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    if (app.nativeInterface<QNativeInterface::QX11Application>() == nullptr) {
        std::fputs("lentevisor-cli: no X display to capture from\n", stderr);
        return 1;
    }

    SharedState().CapturesFolder = capturesFolder(options);
    CliCaptureHost host(options);
    TCaptureFileWriter writer;
    TCapturePipeline pipeline(host, writer);
    pipeline.run();
    if (host.failed())
        return 1;
    if (options.format == OutputFormat::Clipboard)
        return keepClipboard(app);
    // File names hold no control characters, but the folder may.
    std::printf("%s\n", TerminalSafe(host.savedPath().toLocal8Bit().toStdString()).c_str());
    return 0;
}

} // namespace lv::cli
