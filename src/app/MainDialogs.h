#pragma once
// The three dialogs the main window opens and reads option values from: the
// about box, the options dialog and the post-capture dialog. Created in that
// order, after the main window, and owned here for the whole run.
#include "kinds/CaptureKinds.h"

#include <QString>

#include <memory>

class QAbstractButton;
class QAction;
class QWidget;

namespace lv {

class IHotKeyHolder;
class TFormAcerca;
class TFrmOpciones;
class TFrmCapGuar;

class TMainDialogs {
public:
    // `mainWindow` owns the dialogs as their parent. The post-capture dialog
    // works on three of its controls: the menu item it keeps in step with its
    // check box, the "Ultima captura..." item and the folder button.
    TMainDialogs(QWidget* mainWindow, QAction* mostrarGuardarMsg, QAction* ultimacaptura1,
        QAbstractButton* btnAbrirCarp);
    ~TMainDialogs();
    TMainDialogs(const TMainDialogs&) = delete;
    TMainDialogs& operator=(const TMainDialogs&) = delete;

    // Options dialog.
    int gifPaletteIndex() const;
    int jpegQuality() const;
    QString namePattern() const;
    int recordFps() const;
    bool recordPointer() const;
    bool recordCompact() const;
    RecordingFormat recordFormat() const;
    void showOptions();
    // Who holds the hot keys the options dialog changes; outlives the dialogs.
    void setHotKeyHolder(IHotKeyHolder* holder);

    // Post-capture dialog.
    bool noShowAfterCapture() const; // "No volver a mostrar este mensaje"
    void setNoShowAfterCapture(bool checked);
    QString lastCapturePath() const;
    void setLastCapturePath(const QString& path);
    void showSaved();
    void MostrarGuardarMsgClick();
    void Ultimacaptura1Click();

    // About box.
    void showAbout();

    TFormAcerca* FormAcerca = nullptr;
    TFrmOpciones* FrmOpciones = nullptr;
    TFrmCapGuar* FrmCapGuar = nullptr;
};

} // namespace lv
