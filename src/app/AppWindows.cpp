/*
 * Creates the desktop backend, the key binding and the windows, each handed what was built before
 * it; FrmMain uses *Desktop, so the declaration order of the members matters.
 */
#include "app/AppWindows.h"

#include "platform/session/ChooseDesktop.h"
#include "platform/session/ChooseKeyBinding.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

namespace lv {

TAppWindows::TAppWindows()
    : Desktop(ChooseDesktop()), KeyBinding(ChooseKeyBinding()),
      FrmMain(*Desktop, nullptr, KeyBinding.get()),
      Dialogs(&FrmMain, FrmMain.MostrarGuardarMsg, FrmMain.Ultimacaptura1, FrmMain.btn_abrirCarp),
      FormTam(new TFormTam(&FrmMain))
{
    // Passed in afterwards because the dialogs and FormTam themselves need a finished FrmMain.
    FrmMain.setDialogs(&Dialogs, FormTam);
}

void TAppWindows::showCentred()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        FrmMain.move(area.center() - QPoint(FrmMain.width() / 2, FrmMain.height() / 2));
    }
    FrmMain.show();
}

} // namespace lv
