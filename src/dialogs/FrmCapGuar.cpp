/*
 * Builds a fixed-size window around one file path, held as the text of LabelPath, and carries out
 * the action picked for that file. A click on an action's label is passed on as a click on its
 * tool button, so both run the same slot. Slots that need the main window's controls first call
 * findMainWindowControls(), which looks up the pointers still null, and then test a pointer before
 * using it. Opening the folder, mailing and deleting close the window with accept() once they
 * succeed, while opening the file leaves it up.
 */
#include "dialogs/FrmCapGuar.h"

#include "dialogs/ClickLabel.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogPictures.h"
#include "dialogs/HandOffFailures.h"
#include "dialogs/MailHandoff.h"
#include "platform/qt/Shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVariant>

namespace lv {

namespace {

const QColor kHeaderColour{0, 128, 192};
const QColor kHeaderShapeColour{0, 138, 204};

// Paints a widget's whole area in one colour. palette() gives a copy, so the changed palette has
// to be set again, and without autoFillBackground a child widget would let its parent's background
// show through instead.
void fill(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The title bar is asked for without a close button, so the ways out are the buttons, the actions
// and Escape, which QDialog turns into reject().
TFrmCapGuar::TFrmCapGuar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmCapGuar"));
    setWindowTitle(QStringLiteral("Lentevisor"));
    setFont(DialogFont());
    setFixedSize(308, 270);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 308, 49);
    fill(Panel1, kHeaderColour);

    // Created before Label1 and Image1 because later siblings are stacked above earlier ones; made
    // after them, it would cover both. At 1,1 with 306 by 47 inside a panel of 308 by 49, it
    // leaves one pixel of the panel's own colour showing on each side.
    Shape1 = new QFrame(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(1, 1, 306, 47);
    fill(Shape1, kHeaderShapeColour);

    Label1 = new QLabel(QStringLiteral("Captura guardada en:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(HeadingFont(16, true));
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Label1->move(16, 16);
    Label1->adjustSize();

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(256, 8, 32, 32);
    Image1->setPixmap(CameraPicture(32));

    // Stays empty here. The slots read the path back from this text when they run, so it must hold
    // the bare path and nothing else.
    LabelPath = new QLabel(this);
    LabelPath->setObjectName(QStringLiteral("LabelPath"));
    LabelPath->setGeometry(16, 64, 273, 41);
    LabelPath->setWordWrap(true);
    LabelPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette black = LabelPath->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    LabelPath->setPalette(black);

    buildActionRow(btnAbrir, Label2, "btnAbrir", "Label2", OpenFilePicture(),
        QStringLiteral("Abrir el archivo con el programa asociado"), 104, 108);
    buildActionRow(btnAbrirCarpeta, Label3, "btnAbrirCarpeta", "Label3", OpenFolderPicture(),
        QStringLiteral("Abrir la carpeta de capturas"), 130, 134);
    buildActionRow(btnEnviar, Label4, "btnEnviar", "Label4", MailPicture(),
        QStringLiteral("Enviar por email como dato adjunto"), 156, 161);
    Label4->setToolTip(QStringLiteral("(utilizando la cuenta predeterminada del programa de correo)"));
    buildActionRow(btnEliminar, Label5, "btnEliminar", "Label5", DeletePicture(),
        QStringLiteral("Eliminar archivo del disco"), 182, 188);

    // The connections come after the four rows, since buildActionRow() is what gives these button
    // and label pointers their values.
    connect(btnAbrir, &QToolButton::clicked, this, &TFrmCapGuar::btnAbrirClick);
    connect(btnAbrirCarpeta, &QToolButton::clicked, this, &TFrmCapGuar::btnAbrirCarpetaClick);
    connect(btnEnviar, &QToolButton::clicked, this, &TFrmCapGuar::btnEnviarClick);
    connect(btnEliminar, &QToolButton::clicked, this, &TFrmCapGuar::btnEliminarClick);
    connect(Label2, &TClickLabel::clicked, this, &TFrmCapGuar::Label2Click);
    connect(Label3, &TClickLabel::clicked, this, &TFrmCapGuar::Label3Click);
    connect(Label4, &TClickLabel::clicked, this, &TFrmCapGuar::Label4Click);
    connect(Label5, &TClickLabel::clicked, this, &TFrmCapGuar::Label5Click);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(16, 215, 273, 4);

    CheckNoMostrarMsgGuardada = new QCheckBox(QStringLiteral("No volver a mostrar este mensaje"), this);
    CheckNoMostrarMsgGuardada->setObjectName(QStringLiteral("CheckNoMostrarMsgGuardada"));
    CheckNoMostrarMsgGuardada->setGeometry(14, 238, 187, 17);
    CheckNoMostrarMsgGuardada->setChecked(false);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("Cerrar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(216, 232, 75, 25);
    BitBtn1->setDefault(true);
    // Goes to BitBtn1Click() rather than straight to accept(), so that the check box reaches the
    // menu item before the window closes.
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCapGuar::BitBtn1Click);
}

// Makes one action: a tool button with its picture and a clickable label beside it. The two
// pointers are taken by reference, so the call fills in the dialog's own members. The tops are
// separate because the label is shorter than the button and is set a little lower: the first row
// has its button at 104 and its label at 108.
void TFrmCapGuar::buildActionRow(QToolButton*& button, TClickLabel*& label, const char* buttonName,
    const char* labelName, const QPixmap& picture, const QString& text, int buttonTop, int labelTop)
{
    button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setGeometry(24, buttonTop, 23, 22);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(16, 16));
    // Keeps keyboard focus off the action buttons, so Enter stays with the default button and does
    // not start an action.
    button->setFocusPolicy(Qt::NoFocus);

    label = new TClickLabel(text, this);
    label->setObjectName(QString::fromLatin1(labelName));
    label->move(56, labelTop);
    label->adjustSize();
    label->setCursor(Qt::PointingHandCursor);
}

QWidget* TFrmCapGuar::mainWindow() const
{
    return parentWidget();
}

// Looks up each control only while its pointer is null, so one set by the main window is kept and
// one already found is not searched for again. Running on demand, not in the constructor, lets it
// find children the parent adds later. With no parent, or no child of that name and type, the
// pointer stays null.
void TFrmCapGuar::findMainWindowControls()
{
    QWidget* owner = mainWindow();
    if (!owner)
        return;
    if (!MostrarGuardarMsg)
        MostrarGuardarMsg = owner->findChild<QAction*>(QStringLiteral("MostrarGuardarMsg"));
    if (!Ultimacaptura1)
        Ultimacaptura1 = owner->findChild<QAction*>(QStringLiteral("Ultimacaptura1"));
    if (!btn_abrirCarp)
        btn_abrirCarp = owner->findChild<QAbstractButton*>(QStringLiteral("btn_abrirCarp"));
}

void TFrmCapGuar::btnAbrirClick()
{
    const QString path = LabelPath->text();
    // The window stays open on success as well as on failure, so another action can follow.
    if (!ShellOpen(path))
        ShowOpenFileFailed(this, path);
}

// A hand-off that failed is reported and keeps the dialog open: the user may
// still want the file opened another way, or deleted.
void TFrmCapGuar::btnAbrirCarpetaClick()
{
    findMainWindowControls();
    bool opened = true;
    if (btn_abrirCarp) {
        btn_abrirCarp->click();
        // click() runs directly connected slots before it returns, so the property read here can
        // already hold the result of this click. A button that has no such property counts as
        // having opened the folder; only a value that is present and converts to false keeps the
        // dialog open.
        const QVariant outcome = btn_abrirCarp->property(kFolderOpenedProperty);
        opened = !outcome.isValid() || outcome.toBool();
    } else {
        opened = OpenCapturesFolder(this);
    }
    if (opened)
        accept();
}

void TFrmCapGuar::btnEnviarClick()
{
    const QString path = LabelPath->text();
    const QString subject = QStringLiteral("Enviando por correo electrónico ") + QFileInfo(path).fileName();
    // The subject carries the bare file name, while the attachment is given by its full path.
    const std::uint32_t result = SendMailWithAttachment(Mail ? *Mail : SimpleMail(), QString(), QString(),
        QString(), QString(), subject, QString(), path, true);
    if (result != kMailSuccess) {
        ShowMailFailed(this, path, result);
        return;
    }
    accept();
}

void TFrmCapGuar::btnEliminarClick()
{
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Confirmar eliminar"),
        QStringLiteral("¿Eliminar permanentemente el archivo?"), QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::No);
    // Only an explicit Yes goes on. No is the default button, so Enter pressed by reflex deletes
    // nothing.
    if (ask.exec() != QMessageBox::Yes)
        return;

    // Deleted for good, not moved to a trash folder. A file that is already
    // gone counts as deleted; one that stays is reported and the dialog stays.
    const QString path = LabelPath->text();
    findMainWindowControls();
    // remove() also returns false for a file that was missing beforehand, so the second test tells
    // the cases apart: failed and still there is an error, failed and not there goes on as
    // deleted.
    if (!QFile::remove(path) && QFileInfo::exists(path)) {
        QMessageBox failed(QMessageBox::Warning, QStringLiteral("Error"),
            QStringLiteral("No se pudo eliminar el archivo:\n") + path, QMessageBox::Ok, this);
        failed.setTextFormat(Qt::PlainText);
        failed.exec();
        return;
    }
    // The item would reopen this dialog for a path that no longer names a file.
    if (Ultimacaptura1)
        Ultimacaptura1->setEnabled(false);
    accept();
}

void TFrmCapGuar::BitBtn1Click()
{
    findMainWindowControls();
    // The box says "do not show" and the item says "show", hence the negation: a ticked box
    // unchecks the item. setChecked() does not emit triggered(), so this does not call
    // MostrarGuardarMsgClick() back. It is the one place here that carries the box to the item.
    if (MostrarGuardarMsg)
        MostrarGuardarMsg->setChecked(!CheckNoMostrarMsgGuardada->isChecked());
    accept();
}

void TFrmCapGuar::Label2Click() { btnAbrir->click(); }
void TFrmCapGuar::Label3Click() { btnAbrirCarpeta->click(); }
void TFrmCapGuar::Label4Click() { btnEnviar->click(); }
void TFrmCapGuar::Label5Click() { btnEliminar->click(); }

void TFrmCapGuar::MostrarGuardarMsgClick()
{
    findMainWindowControls();
    if (MostrarGuardarMsg)
        CheckNoMostrarMsgGuardada->setChecked(!MostrarGuardarMsg->isChecked());
}

// Tests the file at the moment of the click, because it may have been moved or deleted outside the
// program since the capture.
void TFrmCapGuar::Ultimacaptura1Click()
{
    // A folder (left there by a clipboard capture) is no file either.
    if (QFileInfo(LabelPath->text()).isFile()) {
        exec();
        return;
    }
    QMessageBox warning(QMessageBox::Warning, QStringLiteral("Lentevisor"),
        QStringLiteral("El archivo no existe o fue borrado"), QMessageBox::Ok, mainWindow());
    warning.exec();
    // Needed on this path alone; showing the dialog does not use the main window's controls, and
    // its slots look them up themselves.
    findMainWindowControls();
    if (Ultimacaptura1)
        Ultimacaptura1->setEnabled(false);
}

} // namespace lv
