// The main window's capture button, the capture's hot key and the captures folder.
#include "app/FrmMain.h"

#include "app/SettingsHotKey.h"
#include "dialogs/HandOffFailures.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

namespace lv {

// ---- the capture button and the hot key ----

void TFrmMain::btn_capturarClick()
{
    pipeline_.run();
    host_.setRequestFromHotKey(false);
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
