#pragma once
// The viewfinder: a narrow tool window with its own caption bar and sizing
// border (TWindowFrame), the toolbar strip on top and a hole cut out of its
// shape below it. The screen beneath shows through the hole, and clicks in the
// hole reach the window beneath.
//
// The window holds the controls, the layout, the menu and the settings; the
// capture host, the recording controller, the follow aid and the hot keys it
// owns do the rest.
#include "platform/ProcessExitHook.h"
#include "app/MainCaptureHost.h"
#include "app/WindowFrame.h"
#include "capture/CapturePipeline.h"
#include "capture/CaptureWriter.h"
#include "platform/ProcessExitHook.h"

#include <QKeyCombination>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QFrame;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace lv {

class IDesktopKeyBinding;
class TCaptureDelay;
class TFollowWindowAid;
class TRecordingController;
class TSettingsHotKey;
class TOptionsHotKeys;
class TMainDialogs;
class TFormTam;
class TMoveStrip;

class TFrmMain : public QWidget {
    Q_OBJECT

public:
    static constexpr int kToolbarHeight = 37;
    static constexpr int kDesignWidth = 358;
    static constexpr int kDesignHeight = 313;
    static constexpr int kMinimumHeight = 65;
    static constexpr int kMinimumWidth = 2 * TWindowFrame::kBorderWidth + 1;

    // The window works on `desktop`, which outlives it.
    // `keyBinding`: the desktop's own key bindings, for the hot keys where
    // the desktop has no global keys; none when it has none either.
    explicit TFrmMain(IDesktopBackend& desktop, QWidget* parent = nullptr, IDesktopKeyBinding* keyBinding = nullptr);
    ~TFrmMain() override;

    // The dialogs are created after the main window; they are linked here.
    void setDialogs(TMainDialogs* dialogs, TFormTam* formTam);

    // The dialogs the window opens; null until they are linked.
    TMainDialogs* dialogs() const { return dialogs_; }

    CaptureMode captureMode() const;
    OutputFormat outputFormat() const;
    // The format group's item for a format.
    QAction* formatItem(OutputFormat format) const;

    // Resizes the window so that the hole is w x h device pixels, as close as
    // the scale factor allows (size presets, size dialog).
    void setHoleSize(int w, int h);

    // After the native window has been re-created (a change of the stay-on-top
    // style does that): the shape and the hot key belong to the old one.
    void reapplyCaptureMode();
    // Grabs the hot key again, or `key` in its place.
    bool grabHotKey(std::optional<QKeyCombination> key = std::nullopt);
    // The same for the hot key that starts and stops a recording.
    bool grabRecordHotKey(std::optional<QKeyCombination> key = std::nullopt);

    // What the hot keys do, whichever way they come (the keys themselves,
    // or `lentevisor --capture` / `--record`).
    void onCaptureHotKey();
    void onRecordHotKey();
    // Names the hot keys held in the menu.
    void showHotKeys();

    // A recording of the hole into an animated GIF is running.
    bool isRecording() const;
    // How the window looks while recording: framed in red, held in place, the
    // menu offering the stop.
    void showRecording(bool recording);
    // Once the recording's first frame has come, until its end.
    void keepAboveWhileRecording(bool above);

    // The caption bar and border the window draws for itself.
    const TWindowFrame& windowFrame() const { return frame_; }

    // The wait before a capture, in seconds (0: none), as the menu has it.
    int captureDelay() const;
    // Chooses the menu item of that many seconds; another value changes nothing.
    void setCaptureDelay(int seconds);
    // A capture is waiting for its delay to pass.
    bool isCountingDown() const;

    // The toolbar strip and its controls.
    QWidget* Panel1 = nullptr;
    TMoveStrip* ImgSoloParaMoverVentana = nullptr;
    QPushButton* btn_capturar = nullptr;
    QToolButton* btn_abrirCarp = nullptr;
    QToolButton* btn_on_top = nullptr;
    QToolButton* btn_pantalla_completa = nullptr;
    QToolButton* btn_ventana = nullptr;
    QToolButton* btn_marco = nullptr;
    QToolButton* btn_opciones = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;

    // PopupMenu1, in menu order.
    QMenu* PopupMenu1 = nullptr;
    QAction* Guardarenformato1 = nullptr;
    QAction* JPGFoto1 = nullptr;
    QAction* GIFImagen1 = nullptr;
    QAction* BMP1 = nullptr;
    QAction* PNGsinprdida1 = nullptr;
    QAction* Copiaralportapapeles1 = nullptr;
    QAction* N4 = nullptr;
    QAction* GrabarGIF1 = nullptr;       // shown while not recording
    QAction* Detenergrabacin1 = nullptr; // shown while recording
    QAction* Opcionesmenu = nullptr;
    QAction* Ultimacaptura1 = nullptr;
    QAction* Abrircarpetacapturas1 = nullptr;
    QAction* Mantenerposicin1 = nullptr;
    QAction* Siemprearriba1 = nullptr;
    QAction* MostrarGuardarMsg = nullptr;
    QAction* Consonido1 = nullptr;
    QMenu* Retardo1 = nullptr;        // the wait before a capture: its items carry the seconds
    QAction* Sinretardo1 = nullptr;
    QAction* N3segundos1 = nullptr;
    QAction* N5segundos1 = nullptr;
    QAction* N10segundos1 = nullptr;
    QAction* CTRLF12paracapturar1 = nullptr;
    QAction* N1 = nullptr;
    QAction* amaospredefinidos1 = nullptr;
    QAction* N80x601 = nullptr;
    QAction* N94x94tamaoabatarMSN1 = nullptr;
    QAction* N160x1201 = nullptr;
    QAction* N320x2401 = nullptr;
    QAction* Ingresartamaomanualmente1 = nullptr;
    QAction* N3 = nullptr;
    QAction* Ayudarpida1 = nullptr;
    QAction* Acercade1 = nullptr;

    QTimer* TimerINI = nullptr;
    QTimer* TimerPos = nullptr;
    QTimer* TimerGrabacion = nullptr; // the caption's time and frame count while recording

public slots:
    void btn_capturarClick();
    void btn_marcoClick();
    void btn_pantalla_completaClick();
    void btn_ventanaClick();
    void btn_abrirCarpClick();
    void btn_opcionesClick();
    void OpcionesmenuClick();
    void Ultimacaptura1Click();
    void MostrarGuardarMsgClick();
    void Ingresartamaomanualmente1Click();
    void Acercade1Click();
    void ayudaRapida();
    void TimerINITimer();
    // Placement aids: always on top and following another window.
    void btn_on_topClick();
    void Siemprearriba1Click();
    void Mantenerposicin1Click();
    void TimerPosTimer();
    // Recording the hole into an animated GIF.
    void GrabarGIF1Click();
    void Detenergrabacin1Click();
    void TimerGrabacionTimer();

    // Moves and sizes the window (Qt's coordinates), also where the window
    // manager ignores what the program asks for itself (sway).
    void setPlace(const QPoint& at, const QSize& size);
    void setPlace(const QRect& place) { setPlace(place.topLeft(), place.size()); }
    // What setPlace does through the desktop, tried until the desktop knows
    // the window (a window just shown) or it is no use.
    void placeThroughDesktop(const QRect& place);
    void placeThroughDesktopAgain();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildMenu();
    void layoutToolbar();
    void FormResize();
    void sacaMarco();
    void FormActivate();
    void FormCloseQuery();
    void buildRecording();
    void lockGeometry(bool locked);
    void connectPlacementAids();
    void limitToDesktop();
    void buildCaptureDelay();
    void runCapture(bool fromHotKey);
    // The caption of the mode and the hole, after a count-down wrote over it.
    void showModeCaption();

    QButtonGroup* modeGroup = nullptr;   // the three mode buttons
    QActionGroup* formatGroup = nullptr; // the format items
    QActionGroup* delayGroup = nullptr;  // the delay items

    IDesktopBackend& desktop_;
    IDesktopKeyBinding* keyBinding_;
    TMainDialogs* dialogs_ = nullptr;
    TFormTam* formTam_ = nullptr;
    std::unique_ptr<TSettingsHotKey> captureHotKey_;
    std::unique_ptr<TSettingsHotKey> recordHotKey_;
    std::unique_ptr<TOptionsHotKeys> optionsHotKeys_; // the two keys as the options dialog changes them
    TCaptureFileWriter writer_;
    TMainCaptureHost host_{*this};
    TCapturePipeline pipeline_{host_, desktop_, writer_};
    TWindowFrame frame_{*this};
    std::unique_ptr<TRecordingController> recorder_;
    std::unique_ptr<TFollowWindowAid> follow_;
    TCaptureDelay* delay_ = nullptr;
    bool shownOnce_ = false;
    // Where the desktop is to put the window once it knows it (PlacesWindows).
    QTimer* placeTimer_ = nullptr;
    QRect placeWanted_;
    int placeTries_ = 0;
    bool activatedOnce_ = false;
    bool settingsWritten_ = false;
    // Writes the settings when the program ends without closing the window
    // (the X server went away). Made once they have been read: before that
    // the file holds the user's values and the window only defaults.
    std::optional<TProcessExitHook> settingsAtExit_;
};

} // namespace lv
