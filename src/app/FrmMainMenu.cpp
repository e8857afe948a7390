// The main window's menu `PopupMenu1` and what its items do.
#include "app/FrmMain.h"

#include "app/CaptureDelay.h"
#include "app/FormTam.h"
#include "app/MainDialogs.h"
#include "app/SettingsHotKey.h"
#include "capture/SharedState.h"
#include "platform/x11/GlobalHotKey.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace lv {

namespace {

// Builds the main window's popup menu and runs its plainer items. buildMenu makes the actions
// through the small helpers below and keeps them in members, which the settings, capture and
// recording code later check, hide or disable. The format and delay choices sit in two exclusive
// groups whose actions carry their value as data, so a choice is read from the checked action and
// not from its caption. The handlers mostly pass the request on to the dialogs, the size form or
// the host, and do nothing where the dialogs or the form are absent. showHotKeys needs the menu
// and both hot key objects to exist already.
QAction* addItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

// A heading is an ordinary action left disabled: it shows its text in the menu but cannot be
// triggered.
QAction* addHeading(QMenu* menu, const char* name, const char* caption)
{
    QAction* a = addItem(menu, name, caption);
    a->setEnabled(false);
    return a;
}

QAction* addSeparator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

// The initial mark is set before the caller connects anything, and setChecked does not emit
// triggered, so building the menu runs no click handler.
QAction* addCheckItem(QMenu* menu, const char* name, const char* caption, bool checked)
{
    QAction* a = addItem(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
}

} // namespace

// The order of the calls is the order on screen. Run this before anything that touches the item
// members, formatGroup or delayGroup, since they are created here. The window is the parent of the
// menu and the groups and deletes them.
void TFrmMain::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* m = PopupMenu1;

    Guardarenformato1 = addHeading(m, "Guardarenformato1", "- Formato de archivo a capturar -");
    formatGroup = new QActionGroup(this);
    formatGroup->setObjectName(QStringLiteral("formatGroup"));
    formatGroup->setExclusive(true);
    // Each item carries its format, so that the window, its settings and the
    // capture read the choice the same way.
    auto addFormatItem = [&](const char* name, const char* caption, OutputFormat format) {
        // Only the JPG item starts checked; FormActivate may then move the mark to the format
        // saved in the settings.
        QAction* a = addCheckItem(m, name, caption, format == OutputFormat::Jpg);
        a->setData(QVariant::fromValue(format));
        formatGroup->addAction(a);
        return a;
    };
    JPGFoto1 = addFormatItem("JPGFoto1", "JPG (para fotos)", OutputFormat::Jpg);
    GIFImagen1 = addFormatItem("GIFImagen1", "GIF (para imágenes)", OutputFormat::Gif);
    BMP1 = addFormatItem("BMP1", "BMP", OutputFormat::Bmp);
    PNGsinprdida1 = addFormatItem("PNGsinprdida1", "PNG (sin pérdida)", OutputFormat::Png);
    Copiaralportapapeles1 = addFormatItem("Copiaralportapapeles1", "Copiar al portapapeles", OutputFormat::Clipboard);
    N4 = addSeparator(m, "N4");

    GrabarGIF1 = addItem(m, "GrabarGIF1", "Grabar GIF");
    connect(GrabarGIF1, &QAction::triggered, this, &TFrmMain::GrabarGIF1Click);
    Detenergrabacin1 = addItem(m, "Detenergrabacin1", "Detener grabación");
    // Hidden while idle: showRecording swaps the visibility of this item and GrabarGIF1, so only
    // one of the two shows at a time.
    Detenergrabacin1->setVisible(false);
    connect(Detenergrabacin1, &QAction::triggered, this, &TFrmMain::Detenergrabacin1Click);

    Opcionesmenu = addItem(m, "Opcionesmenu", "Opciones");
    connect(Opcionesmenu, &QAction::triggered, this, &TFrmMain::OpcionesmenuClick);
    Ultimacaptura1 = addItem(m, "Ultimacaptura1", "Ultima captura...");
    Ultimacaptura1->setEnabled(false);
    connect(Ultimacaptura1, &QAction::triggered, this, &TFrmMain::Ultimacaptura1Click);
    Abrircarpetacapturas1 = addItem(m, "Abrircarpetacapturas1", "Abrir carpeta capturas");
    // Shares the button's handler, so the outcome is stored as a property of btn_abrirCarp even
    // when the menu asked.
    connect(Abrircarpetacapturas1, &QAction::triggered, this, &TFrmMain::btn_abrirCarpClick);
    // The placement aids connect these two.
    Mantenerposicin1 = addCheckItem(m, "Mantenerposicin1", "Seguir posición con otra ventana", false);
    Siemprearriba1 = addCheckItem(m, "Siemprearriba1", "Siempre arriba", false);
    // FormActivate relies on this starting checked: when CheckNoMostrarMsgGuardada is not 0 it
    // triggers the item once, which flips the mark to off.
    MostrarGuardarMsg = addCheckItem(m, "MostrarGuardarMsg", "Mostrar opciones despues de capturar", true);
    connect(MostrarGuardarMsg, &QAction::triggered, this, &TFrmMain::MostrarGuardarMsgClick);
    Consonido1 = addCheckItem(m, "Consonido1", "Con sonido", true);
    // The wait before a capture: each item carries its seconds.
    Retardo1 = m->addMenu(QStringLiteral("Retardo"));
    Retardo1->setObjectName(QStringLiteral("Retardo1"));
    Retardo1->menuAction()->setObjectName(QStringLiteral("Retardo1"));
    delayGroup = new QActionGroup(this);
    delayGroup->setObjectName(QStringLiteral("delayGroup"));
    delayGroup->setExclusive(true);
    // Both arrays are matched to TCaptureDelay::kChoices by index, so a new choice needs an entry
    // in each, in the same position; with fewer entries the loop would read past their end.
    QAction** delayItems[] = {&Sinretardo1, &N3segundos1, &N5segundos1, &N10segundos1};
    const char* delayNames[] = {"Sinretardo1", "N3segundos1", "N5segundos1", "N10segundos1"};
    for (std::size_t i = 0; i < TCaptureDelay::kChoices.size(); ++i) {
        const int seconds = TCaptureDelay::kChoices[i];
        const QString caption =
            seconds == 0 ? QStringLiteral("Sin retardo") : QStringLiteral("%1 segundos").arg(seconds);
        // The UTF-8 bytes are a temporary that lives until this statement ends, which is enough
        // because addItem copies them into a QString. The 0 second item starts checked, so a
        // capture runs at once by default.
        QAction* a = addCheckItem(Retardo1, delayNames[i], caption.toUtf8().constData(), seconds == 0);
        // setCaptureDelay looks for this number: a saved value that matches no item leaves the
        // current mark alone.
        a->setData(seconds);
        delayGroup->addAction(a);
        *delayItems[i] = a;
    }
    // The caption is only a starting text; showHotKeys replaces it with the name of the key in
    // use.
    CTRLF12paracapturar1 = addHeading(m, "CTRLF12paracapturar1", "- Usar CTRL+F12 para capturar -");
    N1 = addSeparator(m, "N1");

    amaospredefinidos1 = addHeading(m, "amaospredefinidos1", "- Tamaños predefinidos -");
    struct Preset {
        QAction** item;
        const char* name;
        const char* caption;
        int w, h;
    };
    // The last two numbers set the size, not the name: N94x94tamaoabatarMSN1 gives a hole of 96 by
    // 96.
    const Preset presets[] = {
        {&N80x601, "N80x601", "80 x 60", 80, 60},
        {&N94x94tamaoabatarMSN1, "N94x94tamaoabatarMSN1", "96 x 96 (tamaño avatar de MSN)", 96, 96},
        {&N160x1201, "N160x1201", "160 x 120", 160, 120},
        {&N320x2401, "N320x2401", "320 x 240", 320, 240},
    };
    for (const Preset& p : presets) {
        *p.item = addItem(m, p.name, p.caption);
        // Copied so that the lambda holds its own values: the presets array is gone by the time an
        // item is clicked.
        const int w = p.w, h = p.h;
        connect(*p.item, &QAction::triggered, this, [this, w, h] { setHoleSize(w, h); });
    }
    Ingresartamaomanualmente1 = addItem(m, "Ingresartamaomanualmente1", "Ingresar tamaño manualmente...");
    connect(Ingresartamaomanualmente1, &QAction::triggered, this, &TFrmMain::Ingresartamaomanualmente1Click);
    N3 = addSeparator(m, "N3");

    Ayudarpida1 = addItem(m, "Ayudarpida1", "Ayuda rápida");
    Ayudarpida1->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(Ayudarpida1); // so that F1 works while the menu is closed
    connect(Ayudarpida1, &QAction::triggered, this, &TFrmMain::ayudaRapida);
    Acercade1 = addItem(m, "Acercade1", "Acerca de...");
    connect(Acercade1, &QAction::triggered, this, &TFrmMain::Acercade1Click);
}

// Reads both keys at the moment of the call, so it has to be called again after either one
// changes.
void TFrmMain::showHotKeys()
{
    CTRLF12paracapturar1->setText(
        QStringLiteral("- Usar %1 para capturar -").arg(GlobalHotKey::displayName(captureHotKey_->key())));
    // The key shows beside the recording's items; it reaches us through the
    // desktop. The items belong to the menu alone, not to the window, and
    // Qt never fires the shortcut of such an item (it looks for the menu's
    // own item in a menu bar or a window): one press, one action.
    for (QAction* item : {GrabarGIF1, Detenergrabacin1}) {
        item->setShortcut(QKeySequence(recordHotKey_->key()));
        // Some platforms hide shortcuts in context menus by default; this asks for the key to be
        // shown regardless.
        item->setShortcutVisibleInContextMenu(true);
    }
}

// popup returns at once, and the chosen item acts later through its own signal. The menu opens at
// the mouse pointer, wherever the button is.
void TFrmMain::btn_opcionesClick()
{
    PopupMenu1->popup(QCursor::pos());
}

void TFrmMain::OpcionesmenuClick()
{
    if (dialogs_)
        dialogs_->showOptions();
}

void TFrmMain::Acercade1Click()
{
    if (dialogs_)
        dialogs_->showAbout();
}

void TFrmMain::Ingresartamaomanualmente1Click()
{
    if (formTam_)
        formTam_->exec();
}

// The item's mark has just flipped; the post-capture dialog's box follows it.
void TFrmMain::MostrarGuardarMsgClick()
{
    if (dialogs_)
        dialogs_->MostrarGuardarMsgClick();
}

// Shows the post-capture dialog again, or says that its file is gone.
void TFrmMain::Ultimacaptura1Click()
{
    if (dialogs_)
        dialogs_->Ultimacaptura1Click();
}

void TFrmMain::ayudaRapida()
{
    host_.showMessage(MessageIcon::Information, QStringLiteral("Ayuda rápida"),
        QStringLiteral("-Posicionar el recuadro transparente sobre la zona de la pantalla a capturar y cliquear "
                       "\"Capturar!\"\r\n\r\n"
                       "-Para capturar la pantalla completa o solo la ventana activa hacer click en el botón "
                       "correspondiente de la barra de herramientas y capturar con las teclas CTRL + F12\r\n\r\n"
                       "- Puedes mover la ventana y cambiarla de tamaño con las teclas de dirección del teclado para "
                       "más precisión. (Flechas + CTRL para mover)\r\n\r\n"
                       "- Puedes usar la opción Copiar al portapapeles para pegar la imagen capturada en otro programa "
                       "(ej: en Word, Paint...)"));
}

// FormActivate starts this timer after reading FirstRun, which counts as 1 when the key is
// missing. FormCloseQuery writes 0, so later runs with that file skip the help.
void TFrmMain::TimerINITimer()
{
    // Stopped before the help opens, so that a repeating timer cannot fire again and stack a
    // second message while the first is up.
    TimerINI->stop();
    if (SharedState().FirstRunFlag)
        ayudaRapida();
}

} // namespace lv
