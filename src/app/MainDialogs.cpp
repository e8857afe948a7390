/*
 * Gives the main window and the capture code one place to ask the three dialogs. Nothing is
 * cached: a getter reads the control itself, so a choice made in a dialog counts from the next
 * call on. The constructor makes the dialogs before any other method can reach them, which is why
 * no pointer is tested below.
 */
#include "app/MainDialogs.h"

#include "dialogs/FormAcerca.h"
#include "dialogs/FrmCapGuar.h"
#include "dialogs/FrmOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

namespace lv {

TMainDialogs::TMainDialogs(QWidget* mainWindow, QAction* mostrarGuardarMsg, QAction* ultimacaptura1,
    QAbstractButton* btnAbrirCarp)
    : FormAcerca(new TFormAcerca(mainWindow)),
      FrmOpciones(new TFrmOpciones(mainWindow)),
      FrmCapGuar(new TFrmCapGuar(mainWindow))
{
    // Set only after the dialog is built, so its constructor cannot use these three.
    FrmCapGuar->MostrarGuardarMsg = mostrarGuardarMsg;
    FrmCapGuar->Ultimacaptura1 = ultimacaptura1;
    FrmCapGuar->btn_abrirCarp = btnAbrirCarp;
}

// The dialogs are children of the main window and go with it.
TMainDialogs::~TMainDialogs() = default;

int TMainDialogs::gifPaletteIndex() const
{
    // Qt gives -1 when nothing is selected, and that goes to the caller as it is.
    return FrmOpciones->ComboPaleta->currentIndex();
}

int TMainDialogs::recordFps() const
{
    return FrmOpciones->SpinCuadros->value();
}

bool TMainDialogs::recordPointer() const
{
    return FrmOpciones->CheckPuntero->isChecked();
}

bool TMainDialogs::recordCompact() const
{
    return FrmOpciones->CheckCompacto->isChecked();
}

RecordingFormat TMainDialogs::recordFormat() const
{
    return FrmOpciones->recordingFormat();
}

int TMainDialogs::jpegQuality() const
{
    return FrmOpciones->CompresionJPG->value();
}

QString TMainDialogs::namePattern() const
{
    // The text as typed, even when empty: TMainCaptureHost falls back on its default pattern only
    // when there are no dialogs at all.
    return FrmOpciones->EditNombres->text();
}

void TMainDialogs::showOptions()
{
    FrmOpciones->exec();
}

void TMainDialogs::setHotKeyHolder(IHotKeyHolder* holder)
{
    FrmOpciones->setHotKeyHolder(holder);
}

bool TMainDialogs::noShowAfterCapture() const
{
    return FrmCapGuar->CheckNoMostrarMsgGuardada->isChecked();
}

void TMainDialogs::setNoShowAfterCapture(bool checked)
{
    FrmCapGuar->CheckNoMostrarMsgGuardada->setChecked(checked);
}

QString TMainDialogs::lastCapturePath() const
{
    // The label is also the store: this returns the text that setLastCapturePath() last put there.
    return FrmCapGuar->LabelPath->text();
}

void TMainDialogs::setLastCapturePath(const QString& path)
{
    FrmCapGuar->LabelPath->setText(path);
}

void TMainDialogs::showSaved()
{
    FrmCapGuar->exec();
}

void TMainDialogs::MostrarGuardarMsgClick()
{
    FrmCapGuar->MostrarGuardarMsgClick();
}

void TMainDialogs::Ultimacaptura1Click()
{
    FrmCapGuar->Ultimacaptura1Click();
}

void TMainDialogs::showAbout()
{
    FormAcerca->exec();
}

} // namespace lv
