#include "app/MainCaptureHost.h"

#include "app/DevicePixels.h"
#include "app/FailureMessages.h"
#include "app/FrmMain.h"
#include "app/MainDialogs.h"
#include "app/ServerPosition.h"
#include "app/ShowMessage.h"
#include "capture/SharedState.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/Sound.h"

namespace lv {

namespace {

// Long enough for the programs beneath to repaint what the hidden window uncovered.
constexpr int kRepaintWaitMs = 500;

} // namespace

CaptureMode TMainCaptureHost::captureMode() const
{
    return window_.captureMode();
}

OutputFormat TMainCaptureHost::outputFormat() const
{
    return window_.outputFormat();
}

int TMainCaptureHost::gifPaletteIndex() const
{
    const TMainDialogs* dialogs = window_.dialogs();
    return dialogs ? dialogs->gifPaletteIndex() : kDefaultGifPaletteIndex;
}

int TMainCaptureHost::jpegQuality() const
{
    const TMainDialogs* dialogs = window_.dialogs();
    return dialogs ? dialogs->jpegQuality() : kDefaultJpegQuality;
}

QString TMainCaptureHost::namePattern() const
{
    const TMainDialogs* dialogs = window_.dialogs();
    return dialogs ? dialogs->namePattern() : QString::fromLatin1(kDefaultNamePattern);
}

bool TMainCaptureHost::soundEnabled() const
{
    return window_.Consonido1->isChecked();
}

bool TMainCaptureHost::savedDialogWanted() const
{
    const TMainDialogs* dialogs = window_.dialogs();
    return dialogs && !dialogs->noShowAfterCapture();
}

bool TMainCaptureHost::fullScreenIsPrimaryMonitor() const
{
    // Full-screen mode takes the screen the user works on, not every monitor.
    return true;
}

bool TMainCaptureHost::isMainWindowActive() const
{
    // A click on the button makes the window the active one; without a
    // window manager nothing activates it, so a request that did not come
    // from the hot key counts as one from the window.
    return window_.isActiveWindow() || !requestFromHotKey_;
}

QString TMainCaptureHost::caption() const
{
    return window_.windowTitle();
}

void TMainCaptureHost::setCaption(const QString& text)
{
    window_.setWindowTitle(text);
}

void TMainCaptureHost::bringToFront()
{
    window_.raise();
    window_.activateWindow();
}

QRect TMainCaptureHost::holeOnScreen() const
{
    // The grab counts the screen's own pixels, which a scale factor makes
    // more than the window's: the hole as the server cuts it, where the server has the window.
    return DeviceHole(window_.mask(), SharedState().FrameHole, DeviceScale())
        .translated(ServerTopLeftInDevicePixels(window_));
}

DesktopWindowId TMainCaptureHost::windowId() const
{
    return NativeWindowId(window_);
}

void TMainCaptureHost::hideAndWait()
{
    window_.hide();
    QEventLoop loop;
    QTimer::singleShot(kRepaintWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void TMainCaptureHost::showAgain()
{
    window_.show();
}

void TMainCaptureHost::enableLastCapture()
{
    window_.Ultimacaptura1->setEnabled(true);
}

void TMainCaptureHost::playCameraSound()
{
    lv::PlayCameraSound();
}

void TMainCaptureHost::showMessage(MessageIcon icon, const QString& title, const QString& text)
{
    ShowMessage(&window_, icon, title, text);
}

void TMainCaptureHost::captureFailed(const TCaptureFailure& failure)
{
    showMessage(MessageIcon::Error, QStringLiteral("Error"), SpanishText(failure));
}

void TMainCaptureHost::setLastCapturePath(const QString& path)
{
    if (TMainDialogs* dialogs = window_.dialogs())
        dialogs->setLastCapturePath(path);
}

void TMainCaptureHost::showSavedDialog()
{
    if (TMainDialogs* dialogs = window_.dialogs())
        dialogs->showSaved();
}

} // namespace lv
