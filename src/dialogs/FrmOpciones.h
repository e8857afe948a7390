#pragma once
// The options dialog. Its controls are themselves the stores of the options:
// the capture reads ComboPaleta's index, CompresionJPG's position and
// EditNombres' text at the moment it needs them, so a change counts at once.
// The captures folder and the recording's two options outlive the run (in
// the settings file). The two hot keys are the main window's: the dialog
// shows them and hands it new ones when the user accepts.
#include "dialogs/FolderDialog.h"
#include "kinds/CaptureKinds.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace lv {

class IHotKeyHolder;

class TFrmOpciones : public QDialog {
    Q_OBJECT
public:
    // Reads the captures folder from the settings file, so it must be made
    // after the main window has set the shared state.
    explicit TFrmOpciones(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboPaleta = nullptr;      // 0 "Optimizada", 1 "256 colores", 2 "4 grises", 3 "Monocromo"
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QSlider* CompresionJPG = nullptr;      // JPEG quality 1..100
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* EditNombres = nullptr;      // the file name pattern
    QToolButton* SpeedButton1 = nullptr;   // "ver...": preview of the name
    QLabel* Label6 = nullptr;
    QLineEdit* carpetaCapturas = nullptr;  // shows the folder; what is typed here is never read
    QToolButton* SpeedButton2 = nullptr;   // "...": choose the folder
    QLabel* Label7 = nullptr;
    QSpinBox* SpinCuadros = nullptr;       // frames a second of a recording
    QCheckBox* CheckPuntero = nullptr;     // "Mostrar puntero" in recorded frames
    QComboBox* ComboGrabacion = nullptr;   // the recordings' format, in kRecordingFormats' order: kRecordingFormats' labels
    QCheckBox* CheckCompacto = nullptr;    // the compact mode: a GIF of near colours, a lossy WebP; smaller files
    QLabel* Label8 = nullptr;
    QKeySequenceEdit* HotKeyCapturar = nullptr; // the capture's hot key
    QLabel* Label9 = nullptr;
    QKeySequenceEdit* HotKeyGrabar = nullptr;   // the recording's hot key
    QPushButton* BitBtn1 = nullptr;

    QMenu* PopupMenu1 = nullptr;           // EditNombres' preset patterns
    QAction* Formatospredefinidos1 = nullptr;
    QAction* m1 = nullptr;
    QAction* m2 = nullptr;
    QAction* dman1 = nullptr;
    QAction* m4 = nullptr;
    QAction* m5 = nullptr;

    TPBFolderDialog FolderDialog;

    static const QString kPatternHelp;

    // Who holds the hot keys; until one is set (and where none is) the key
    // fields are disabled. `holder` outlives the dialog.
    void setHotKeyHolder(IHotKeyHolder* holder);

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();

    // The second half of SpeedButton2Click: takes a folder the browser
    // returned (empty when the place has no file-system path).
    void UseChosenFolder(const QString& path);

    // The recording's options from the settings file: a value that is not a
    // whole number in range, or is missing, gives the default.
    void ReadRecordingOptions();
    // Keeps them there when they changed; called when the dialog closes.
    void WriteRecordingOptions();
    // The format chosen in the list.
    RecordingFormat recordingFormat() const;

    // "Aceptar" and Enter: the keys typed are handed over first; a key that
    // is refused keeps the dialog open, and the user is told why.
    void accept() override;

protected:
    // The key fields show the keys held each time the dialog opens, so that
    // keys typed and then cancelled are forgotten.
    void showEvent(QShowEvent* event) override;

private:
    QLabel* addLabel(const char* name, const QString& text, int left, int top);
    QAction* addPreset(const char* name, const QString& pattern);
    QKeySequenceEdit* addKeyField(const char* name, QLabel* label, int top);
    void showHeldKeys();
    // False when a key is refused (the user has been told).
    bool applyHotKeys();

    IHotKeyHolder* hotKeys_ = nullptr;

    // The recording's options as the settings file has them.
    int storedFps_ = 0;
    bool storedPointer_ = false;
    bool storedCompact_ = false;
    RecordingFormat storedFormat_ = kDefaultRecordingFormat;
};

} // namespace lv
