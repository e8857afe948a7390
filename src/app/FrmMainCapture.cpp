// The main window as the host of a capture request, and its links to the desktop.
#include "app/FrmMain.h"

#include "app/DevicePixels.h"
#include "app/FailureMessages.h"
#include "app/MainDialogs.h"
#include "app/ServerPosition.h"
#include "app/SettingsHotKey.h"
#include "app/ShowMessage.h"
#include "capture/AppPaths.h"
#include "capture/SharedState.h"

#include <QAction>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include "platform/x11/Shell.h"
#include "platform/x11/Sound.h"

namespace lv {

namespace {

// Long enough for the programs beneath to repaint what the hidden window uncovered.
constexpr int kRepaintWaitMs = 500;

} // namespace

// ---- the capture button and the hot key ----

void TFrmMain::btn_capturarClick()
{
    pipeline_.run();
    requestFromHotKey_ = false;
}

void TFrmMain::onCaptureHotKey()
{
    requestFromHotKey_ = true;
    btn_capturar->click();
}

bool TFrmMain::grabHotKey(std::optional<QKeyCombination> key)
{
    return captureHotKey_->grab(key);
}

void TFrmMain::btn_abrirCarpClick()
{
    const QString folder = SharedState().CapturesFolder;
    CreateCapturesFolder(folder);
    ShellOpen(folder);
}

// ---- ICaptureHost ----

int TFrmMain::gifPaletteIndex() const
{
    return dialogs_ ? dialogs_->gifPaletteIndex() : kDefaultGifPaletteIndex;
}

int TFrmMain::jpegQuality() const
{
    return dialogs_ ? dialogs_->jpegQuality() : kDefaultJpegQuality;
}

QString TFrmMain::namePattern() const
{
    return dialogs_ ? dialogs_->namePattern() : QString::fromLatin1(kDefaultNamePattern);
}

bool TFrmMain::soundEnabled() const
{
    return Consonido1->isChecked();
}

bool TFrmMain::savedDialogWanted() const
{
    return dialogs_ && !dialogs_->noShowAfterCapture();
}

bool TFrmMain::isMainWindowActive() const
{
    // A click on the button makes this window the active one; without a
    // window manager nothing activates it, so a request that did not come
    // from the hot key counts as one from this window.
    return isActiveWindow() || !requestFromHotKey_;
}

QString TFrmMain::caption() const
{
    return windowTitle();
}

void TFrmMain::setCaption(const QString& text)
{
    setWindowTitle(text);
}

void TFrmMain::bringToFront()
{
    raise();
    activateWindow();
}

QRect TFrmMain::holeOnScreen() const
{
    // The grab counts the screen's own pixels, which a scale factor makes
    // more than the window's: the hole as the server cuts it, where the server has the window.
    return DeviceHole(mask(), SharedState().FrameHole, DeviceScale()).translated(ServerTopLeftInDevicePixels(*this));
}

void TFrmMain::hideAndWait()
{
    hide();
    QEventLoop loop;
    QTimer::singleShot(kRepaintWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void TFrmMain::showAgain()
{
    show();
}

void TFrmMain::enableLastCapture()
{
    Ultimacaptura1->setEnabled(true);
}

bool TFrmMain::fullScreenIsPrimaryMonitor() const
{
    // Full-screen mode takes the screen the user works on, not every monitor.
    return true;
}

DesktopWindowId TFrmMain::windowId() const
{
    return NativeWindowId(*this);
}

void TFrmMain::playCameraSound()
{
    lv::PlayCameraSound();
}

void TFrmMain::showMessage(MessageIcon icon, const QString& title, const QString& text)
{
    ShowMessage(this, icon, title, text);
}

void TFrmMain::captureFailed(const TCaptureFailure& failure)
{
    showMessage(MessageIcon::Error, QStringLiteral("Error"), SpanishText(failure));
}

void TFrmMain::setLastCapturePath(const QString& path)
{
    if (dialogs_)
        dialogs_->setLastCapturePath(path);
}

void TFrmMain::showSavedDialog()
{
    if (dialogs_)
        dialogs_->showSaved();
}

} // namespace lv
