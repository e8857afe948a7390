// The main window's capture button, the capture's hot key and the captures folder.
#include "app/FrmMain.h"

#include "app/SettingsHotKey.h"
#include "capture/AppPaths.h"
#include "capture/SharedState.h"
#include "platform/qt/Shell.h"

#include <QPushButton>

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
    const QString folder = SharedState().CapturesFolder;
    CreateCapturesFolder(folder);
    ShellOpen(folder);
}

} // namespace lv
