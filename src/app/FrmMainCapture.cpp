// The main window's capture button, the capture's hot key, the wait before a
// capture and the captures folder.
#include "app/FrmMain.h"

#include "app/CaptureDelay.h"
#include "app/SettingsHotKey.h"
#include "dialogs/HandOffFailures.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>

namespace lv {

// ---- the capture button and the hot key ----

void TFrmMain::btn_capturarClick()
{
    const bool fromHotKey = host_.requestFromHotKey();
    host_.setRequestFromHotKey(false);
    // One capture waits at a time: another request meanwhile is dropped.
    if (delay_->counting())
        return;
    if (const int seconds = captureDelay(); seconds > 0) {
        delay_->start(seconds);
        return;
    }
    runCapture(fromHotKey);
}

void TFrmMain::runCapture(bool fromHotKey)
{
    host_.setRequestFromHotKey(fromHotKey);
    pipeline_.run();
    host_.setRequestFromHotKey(false);
}

// ---- the wait before a capture ----

void TFrmMain::buildCaptureDelay()
{
    delay_ = new TCaptureDelay(this);
    connect(delay_, &TCaptureDelay::tick, this, [this](int remaining) {
        setWindowTitle(QStringLiteral("Capturando en %1 s... (Esc cancela)").arg(remaining));
    });
    connect(delay_, &TCaptureDelay::cancelled, this, &TFrmMain::showModeCaption);
    connect(delay_, &TCaptureDelay::elapsed, this, [this] {
        showModeCaption(); // the capture shows its own caption and then restores this one
        // The user has had time to go to another window: which one is
        // active is asked as for the hot key, not taken to be this one.
        runCapture(true);
    });
}

int TFrmMain::captureDelay() const
{
    const QAction* checked = delayGroup->checkedAction();
    return checked ? checked->data().toInt() : 0;
}

void TFrmMain::setCaptureDelay(int seconds)
{
    for (QAction* a : delayGroup->actions())
        if (a->data().toInt() == seconds)
            a->setChecked(true);
}

bool TFrmMain::isCountingDown() const
{
    return delay_->counting();
}

void TFrmMain::onCaptureHotKey()
{
    host_.setRequestFromHotKey(true);
    btn_capturar->click();
}

bool TFrmMain::grabHotKey(std::optional<QKeyCombination> key)
{
    return captureHotKey_->grab(key);
}

void TFrmMain::btn_abrirCarpClick()
{
    // Clicked from the post-capture dialog too: a failure is told over it, and
    // the dialog reads the outcome from the button.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    btn_abrirCarp->setProperty(kFolderOpenedProperty, OpenCapturesFolder(owner));
}

} // namespace lv
