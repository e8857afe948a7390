#pragma once
// The dialog shown after a capture was saved: it names the file and offers to
// open it, to open the captures folder, to mail it or to delete it.
//
// Wiring by the main window (which is this dialog's parent):
//  - MostrarGuardarMsg: its checkable item "Mostrar opciones despues de
//    capturar"; connect its triggered() to MostrarGuardarMsgClick().
//  - Ultimacaptura1: its item "Ultima captura..."; connect its triggered() to
//    Ultimacaptura1Click(). Deleting the file disables it.
//  - btn_abrirCarp: its button that opens the captures folder; "Abrir la
//    carpeta de capturas" clicks it. Without it the dialog does the same itself.
// Any of the three left unset is looked up by its object name among the
// parent's children when it is first needed.
#include <QDialog>

class QAbstractButton;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace lv {

class TClickLabel;
class TSimpleMail;

class TFrmCapGuar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCapGuar(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LabelPath = nullptr;      // the path of the last capture: the dialog's only memory of it
    QToolButton* btnAbrir = nullptr;
    QToolButton* btnAbrirCarpeta = nullptr;
    QToolButton* btnEnviar = nullptr;
    QToolButton* btnEliminar = nullptr;
    TClickLabel* Label2 = nullptr;
    TClickLabel* Label3 = nullptr;
    TClickLabel* Label4 = nullptr;
    TClickLabel* Label5 = nullptr;
    QFrame* Bevel1 = nullptr;
    QCheckBox* CheckNoMostrarMsgGuardada = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // The main window's controls this dialog works on; set by the main window.
    QAction* MostrarGuardarMsg = nullptr;
    QAction* Ultimacaptura1 = nullptr;
    QAbstractButton* btn_abrirCarp = nullptr;

    // The mail service "Enviar por email" goes through; SimpleMail() when unset.
    TSimpleMail* Mail = nullptr;

public slots:
    void btnAbrirClick();
    void btnAbrirCarpetaClick();
    void btnEnviarClick();
    void btnEliminarClick();
    void BitBtn1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();

    // The menu item has just flipped its check mark: the box follows it inverted.
    void MostrarGuardarMsgClick();

    // "Ultima captura...": shows this dialog modally for the file in LabelPath,
    // or warns (owned by the main window) that it is gone and disables the item.
    void Ultimacaptura1Click();

private:
    void buildActionRow(QToolButton*& button, TClickLabel*& label, const char* buttonName, const char* labelName,
        const QPixmap& picture, const QString& text, int buttonTop, int labelTop);
    QWidget* mainWindow() const;
    void findMainWindowControls();
};

} // namespace lv
