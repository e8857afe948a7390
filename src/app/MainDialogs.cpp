#include "app/MainDialogs.h"

#include <QAction>
#include <QWidget>

// TODO(viewfinder): drop these checks once the dialogs have landed.
#if __has_include("dialogs/FormAcerca.h")
#include "dialogs/FormAcerca.h"
#define LV_HAVE_ACERCA 1
#endif
#if __has_include("dialogs/FrmOpciones.h")
#include "dialogs/FrmOpciones.h"
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#define LV_HAVE_OPCIONES 1
#endif
#if __has_include("dialogs/FrmCapGuar.h")
#include "dialogs/FrmCapGuar.h"
#include <QCheckBox>
#include <QLabel>
#define LV_HAVE_CAPGUAR 1
#endif

namespace lv {

TMainDialogs::TMainDialogs([[maybe_unused]] QWidget* mainWindow, [[maybe_unused]] QAction* mostrarGuardarMsg)
{
#ifdef LV_HAVE_ACERCA
    FormAcerca = new TFormAcerca(mainWindow);
#endif
#ifdef LV_HAVE_OPCIONES
    FrmOpciones = new TFrmOpciones(mainWindow);
#endif
#ifdef LV_HAVE_CAPGUAR
    FrmCapGuar = new TFrmCapGuar(mainWindow);
    FrmCapGuar->MostrarGuardarMsg = mostrarGuardarMsg;
#endif
}

// The dialogs are children of the main window and go with it.
TMainDialogs::~TMainDialogs() = default;

int TMainDialogs::gifPaletteIndex() const
{
#ifdef LV_HAVE_OPCIONES
    return FrmOpciones->ComboPaleta->currentIndex();
#else
    return 0;
#endif
}

int TMainDialogs::jpegQuality() const
{
#ifdef LV_HAVE_OPCIONES
    return FrmOpciones->CompresionJPG->value();
#else
    return 80;
#endif
}

QString TMainDialogs::namePattern() const
{
#ifdef LV_HAVE_OPCIONES
    return FrmOpciones->EditNombres->text();
#else
    return QStringLiteral("%d-%m-%a %h.%m.%s %n");
#endif
}

void TMainDialogs::showOptions()
{
#ifdef LV_HAVE_OPCIONES
    FrmOpciones->exec();
#endif
}

bool TMainDialogs::noShowAfterCapture() const
{
#ifdef LV_HAVE_CAPGUAR
    return FrmCapGuar->CheckNoMostrarMsgGuardada->isChecked();
#else
    return noShowAfterCapture_;
#endif
}

void TMainDialogs::setNoShowAfterCapture(bool checked)
{
#ifdef LV_HAVE_CAPGUAR
    FrmCapGuar->CheckNoMostrarMsgGuardada->setChecked(checked);
#else
    noShowAfterCapture_ = checked;
#endif
}

QString TMainDialogs::lastCapturePath() const
{
#ifdef LV_HAVE_CAPGUAR
    return FrmCapGuar->LabelPath->text();
#else
    return lastCapturePath_;
#endif
}

void TMainDialogs::setLastCapturePath(const QString& path)
{
#ifdef LV_HAVE_CAPGUAR
    FrmCapGuar->LabelPath->setText(path);
#else
    lastCapturePath_ = path;
#endif
}

void TMainDialogs::showSaved()
{
#ifdef LV_HAVE_CAPGUAR
    FrmCapGuar->exec();
#endif
}

void TMainDialogs::showAbout()
{
#ifdef LV_HAVE_ACERCA
    FormAcerca->exec();
#endif
}

} // namespace lv
