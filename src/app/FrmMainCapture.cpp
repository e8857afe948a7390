// The main window as the host of a capture request, and its links to the desktop.
#include "app/FrmMain.h"

#include "app/MainDialogs.h"
#include "app/SharedState.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// TODO(viewfinder): drop these checks once the desktop services have landed.
#if __has_include("platform/x11/GlobalHotKey.h")
#include "platform/x11/ForegroundWindow.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/ScreenGrab.h"
#include "platform/x11/Shell.h"
#include "platform/x11/Sound.h"
#define LV_HAVE_DESKTOP 1
#else
#include "platform/Errors.h"
#endif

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

void TFrmMain::onHotKey(int id)
{
    if (id != kHotKeyId)
        return;
    requestFromHotKey_ = true;
    btn_capturar->click();
}

bool TFrmMain::grabHotKey()
{
#ifdef LV_HAVE_DESKTOP
    if (!hotKey_) {
        hotKey_ = new GlobalHotKey(this);
        connect(hotKey_, &GlobalHotKey::activated, this, &TFrmMain::onHotKey);
    }
    return hotKey_->grab();
#else
    return false;
#endif
}

void TFrmMain::btn_abrirCarpClick()
{
    const QString folder = sharedState().CapturesFolder;
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
#ifdef LV_HAVE_DESKTOP
    shellOpen(folder);
#endif
}

// ---- ICaptureHost ----

int TFrmMain::gifPaletteIndex() const
{
    return dialogs_ ? dialogs_->gifPaletteIndex() : 0;
}

int TFrmMain::jpegQuality() const
{
    return dialogs_ ? dialogs_->jpegQuality() : 80;
}

QString TFrmMain::namePattern() const
{
    return dialogs_ ? dialogs_->namePattern() : QStringLiteral("%d-%m-%a %h.%m.%s %n");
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
    const QRect hole = sharedState().FrameHole;
    return {mapToGlobal(hole.topLeft()), hole.size()};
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

QString TFrmMain::foregroundWindowTitle()
{
#ifdef LV_HAVE_DESKTOP
    const ForegroundWindowInfo info = foregroundWindow();
    // Our own caption may not have reached the server yet.
    if (info.window != 0 && info.window == static_cast<unsigned long>(winId()))
        return windowTitle().left(99);
    return info.title;
#else
    return {};
#endif
}

QRect TFrmMain::foregroundWindowRect()
{
#ifdef LV_HAVE_DESKTOP
    return foregroundWindow().outerRect;
#else
    return {};
#endif
}

QRect TFrmMain::screenRect()
{
#ifdef LV_HAVE_DESKTOP
    return lv::screenRect();
#else
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect();
#endif
}

Bitmap TFrmMain::grab([[maybe_unused]] const QRect& rootRect)
{
#ifdef LV_HAVE_DESKTOP
    return grabScreen(rootRect);
#else
    throw OutOfResourcesError();
#endif
}

void TFrmMain::playCameraSound()
{
#ifdef LV_HAVE_DESKTOP
    lv::playCameraSound();
#endif
}

void TFrmMain::showMessage(MessageIcon icon, const QString& title, const QString& text)
{
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Question: boxIcon = QMessageBox::Question; break;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(boxIcon, title, shown, QMessageBox::Ok, this);
    box.exec();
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
