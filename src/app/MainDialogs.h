#pragma once
// The three dialogs the main window opens and reads option values from: the
// about box, the options dialog and the post-capture dialog. Created in that
// order, after the main window, and owned here for the whole run.
#include <QString>

#include <memory>

class QAction;
class QWidget;

namespace lv {

class TFormAcerca;
class TFrmOpciones;
class TFrmCapGuar;

class TMainDialogs {
public:
    // `mainWindow` owns the dialogs as their parent; `mostrarGuardarMsg` is the
    // menu item the post-capture dialog keeps in step with its check box.
    TMainDialogs(QWidget* mainWindow, QAction* mostrarGuardarMsg);
    ~TMainDialogs();
    TMainDialogs(const TMainDialogs&) = delete;
    TMainDialogs& operator=(const TMainDialogs&) = delete;

    // Options dialog.
    int gifPaletteIndex() const;
    int jpegQuality() const;
    QString namePattern() const;
    void showOptions();

    // Post-capture dialog.
    bool noShowAfterCapture() const; // "No volver a mostrar este mensaje"
    void setNoShowAfterCapture(bool checked);
    QString lastCapturePath() const;
    void setLastCapturePath(const QString& path);
    void showSaved();

    // About box.
    void showAbout();

    TFormAcerca* FormAcerca = nullptr;
    TFrmOpciones* FrmOpciones = nullptr;
    TFrmCapGuar* FrmCapGuar = nullptr;

private:
    // Values held here until a dialog that holds them is built in.
    QString lastCapturePath_;
    bool noShowAfterCapture_ = false;
};

} // namespace lv
