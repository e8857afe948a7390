#pragma once
// The program's single-instance windows, created in their fixed order: the
// main window, then the about box, the options dialog and the post-capture
// dialog, then the size dialog. They live until the program ends.
#include "app/FormTam.h"
#include "app/FrmMain.h"
#include "app/MainDialogs.h"
#include "desktop/DesktopBackend.h"
#include "desktop/DesktopKeyBinding.h"

#include <memory>

namespace lv {

class TAppWindows {
public:
    TAppWindows();

    // Shows the main window centred on the primary screen.
    void showCentred();

    // Chosen once, for the whole run, from the session the program started in.
    std::unique_ptr<IDesktopBackend> Desktop;
    // The desktop's own key bindings, for a desktop without global keys.
    std::unique_ptr<IDesktopKeyBinding> KeyBinding;
    TFrmMain FrmMain;
    TMainDialogs Dialogs;
    TFormTam* FormTam = nullptr; // child of FrmMain
};

} // namespace lv
