// Lentevisor: a viewfinder for screen captures.
#include "app/AppIcon.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/RemoteControl.h"
#include "dialogs/DialogConventions.h"
#include "output/Clipboard.h"
#include "platform/AllocatorTuning.h"
#include "platform/StandardStreams.h"
#include "platform/qt/TerminationRequests.h"
#include "platform/session/QtPlatformChoice.h"
#include "platform/x11/ClipboardManager.h"

#include <QApplication>
#include <QProxyStyle>

#include <cstdio>

namespace {

// Tooltips come up after half a second.
class TooltipDelayStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file: with a standard stream closed, the X
    // connection or the user's socket would take its number, and whatever is
    // printed or logged would go down it.
    lv::OpenClosedStandardStreams();
    // Before QApplication: --help and --version need no display, and a
    // request the running program takes needs no second window.
    const lv::StartDecision start = lv::HandleCommandLine(argc, argv);
    if (start.exitCode)
        return *start.exitCode;
    // First, while the heap is still small: a capture's buffers then come
    // from memory that stays in place from one capture to the next.
    lv::TuneAllocatorForLargePictures();
    if (const lv::QtPlatformChoice platform = lv::ChooseQtPlatform(); !platform.usable) {
        std::fprintf(stderr, "lentevisor: %s\n", platform.reason.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lentevisor"));
    QApplication::setDesktopFileName(QStringLiteral(LV_APP_ID));
    QApplication::setWindowIcon(lv::AppIcon());
    QApplication::setStyle(new TooltipDelayStyle);
    // Before the first window: the main window's making may show a message box.
    lv::ApplyDialogConventions(app);

    int exitCode = 0;
    bool endedFromOutside = false;
    {
        lv::TAppWindows windows;
        // Ended from outside (logout, kill, Ctrl+C): close as if the user had, so
        // that the settings are written.
        lv::TerminationRequests termination;
        QObject::connect(&termination, &lv::TerminationRequests::requested, &windows.FrmMain,
            [&windows, &endedFromOutside] {
                endedFromOutside = true;
                windows.FrmMain.close();
            });
        windows.showCentred();
        const lv::TRemoteControl remote(windows.FrmMain, start.request);
        exitCode = QApplication::exec();
    }
    // The windows, the hot keys and the socket are gone: a new copy of the
    // program can start. A picture the user copied last must not go with us.
    // A clipboard manager takes it over when the application object ends;
    // without one this process stays, windowless, until another program
    // takes the clipboard. A request to end from outside ends it at once.
    if (!endedFromOutside && lv::OwnsClipboard() && !lv::ClipboardManagerRuns()) {
        lv::TerminationRequests termination;
        QObject::connect(&termination, &lv::TerminationRequests::requested, &app, &QCoreApplication::quit);
        // Whoever started us from a terminal learns why the prompt has not come back.
        std::fputs("lentevisor: the picture copied last stays on the clipboard until another program takes "
                   "the clipboard over.\n",
            stderr);
        lv::ServeClipboardUntilTaken();
    }
    return exitCode;
}
