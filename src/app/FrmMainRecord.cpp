// The main window as a recorder: the hole into an animated GIF, from the menu
// or the second hot key, with the window held in place and framed in red.
#include "app/DevicePixels.h"
#include "app/FrmMain.h"

#include "app/MainDialogs.h"
#include "app/SettingsHotKey.h"
#include "capture/AppPaths.h"
#include "capture/CaptureKinds.h"
#include "capture/RecordingSession.h"
#include "capture/SettingsKeys.h"
#include "capture/SharedState.h"
#include "platform/x11/GlobalHotKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMoveEvent>
#include <QTimer>
#include <QToolButton>

namespace lv {

namespace {

constexpr int kCaptionIntervalMs = 1000;
// Long enough for the windows beneath a menu or dialog of ours that has just
// closed to paint themselves again: until then the screen there still shows it.
constexpr int kRepaintSettleMs = 200;

QString recordingCaption(qint64 elapsedMs, std::size_t frames)
{
    const qint64 seconds = elapsedMs / 1000;
    return QStringLiteral("Grabando %1:%2 (%3 cuadros)")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frames);
}

} // namespace

void TFrmMain::buildRecording()
{
    TimerGrabacion = new QTimer(this);
    TimerGrabacion->setObjectName(QStringLiteral("TimerGrabacion"));
    TimerGrabacion->setInterval(kCaptionIntervalMs);
    connect(TimerGrabacion, &QTimer::timeout, this, &TFrmMain::TimerGrabacionTimer);

    recordHotKey_ = std::make_unique<TSettingsHotKey>(
        desktop_, settings::kRecordHotKey, GlobalHotKey::kRecordDefaultKey, [this] { onRecordHotKey(); });
    recordHotKey_->grabOrWarn(this);
    // Our own menus and dialogs may open over the hole: watched, so that they stay out of the frames.
    qApp->installEventFilter(this);
}

bool TFrmMain::grabRecordHotKey(std::optional<QKeyCombination> key)
{
    return recordHotKey_->grab(key);
}

void TFrmMain::onRecordHotKey()
{
    if (isRecording())
        Detenergrabacin1->trigger();
    else
        GrabarGIF1->trigger();
}

void TFrmMain::GrabarGIF1Click()
{
    if (isRecording() || pipeline_.waitingForRepaint())
        return;
    // Only the hole is recorded: the other modes give it back first.
    if (captureMode() != CaptureMode::Frame) {
        btn_marco->setChecked(true);
        btn_marcoClick();
    }
    const QRect area = host_.holeOnScreen();
    if (!IsRecordableArea(area))
        return;

    pipeline_.beginRequest();
    TSharedState& state = SharedState();

    // The menu that started it may just have closed over the hole.
    TRecordingRequest request;
    request.area = area;
    request.fps = dialogs_ ? dialogs_->recordFps() : kDefaultRecordFps;
    request.pointer = dialogs_ ? dialogs_->recordPointer() : kDefaultRecordPointer;
    request.startDelayMs = kRepaintSettleMs;
    const unsigned generation = ++recordingGeneration_;
    // Told on the recording's thread; acted on here.
    auto ended = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { onRecordingEnded(generation); }, Qt::QueuedConnection);
    };
    try {
        // The name is taken now, so that the file carries it from its first
        // frame: what a full disk leaves behind is found where it belongs.
        recordingPath_ = pipeline_.createNewFile(ExtensionFor(OutputFormat::Gif),
            pipeline_.titleOf(desktop_.foregroundWindow()), [&](const QString& path) {
                recording_ = std::make_unique<TRecordingSession>(
                    QFile::encodeName(path).toStdString(), request, desktop_, ended);
            });
    } catch (...) {
        host_.captureFailed(TCaptureFailure::OfSave(std::current_exception(), state.CapturesFolder));
        return;
    }

    lockGeometry(true);
    frame_.setRecording(true);
    GrabarGIF1->setVisible(false);
    Detenergrabacin1->setVisible(true);
    recordingClock_.start();
    TimerGrabacionTimer();
    TimerGrabacion->start();
    updateRecordingHold();
}

void TFrmMain::Detenergrabacin1Click()
{
    finishRecording(false);
}

void TFrmMain::TimerGrabacionTimer()
{
    if (!recording_)
        return;
    // An open file does not notice its folder going away: look for it.
    if (!QFileInfo::exists(recordingPath_)) {
        finishRecording(true);
        return;
    }
    setWindowTitle(recordingCaption(recordingClock_.elapsed(), recording_->Frames()));
}

void TFrmMain::onRecordingEnded(unsigned generation)
{
    // Only a failure ends a recording by itself; a stop asked for here has
    // been finished already, and this is its late notice.
    if (recording_ && generation == recordingGeneration_)
        finishRecording(false);
}

void TFrmMain::finishRecording(bool folderLost)
{
    if (!recording_)
        return;
    TimerGrabacion->stop();
    recording_->Stop();
    std::exception_ptr error;
    try {
        recording_->Finish();
    } catch (...) {
        error = std::current_exception();
    }
    recording_.reset();
    frame_.setRecording(false);
    lockGeometry(false);
    GrabarGIF1->setVisible(true);
    Detenergrabacin1->setVisible(false);
    FormResize(); // the caption with the hole's size again

    const bool failed = folderLost || error != nullptr;
    if (failed)
        host_.captureFailed(TCaptureFailure::OfSave(error, SharedState().CapturesFolder));
    // Then as after a capture: the sound, the window in front, the dialog.
    pipeline_.endRequest(recordingPath_, failed);
}

void TFrmMain::lockGeometry(bool locked)
{
    const QList<QAbstractButton*> modes = modeGroup->buttons();
    for (QAbstractButton* b : modes)
        b->setEnabled(!locked);
    // Changing the stay-on-top state makes a new native window; not now.
    btn_on_top->setEnabled(!locked);
    Siemprearriba1->setEnabled(!locked);
    for (QAction* a : {N80x601, N94x94tamaoabatarMSN1, N160x1201, N320x2401, Ingresartamaomanualmente1})
        a->setEnabled(!locked);
    if (locked) {
        lockedGeometry_ = QRect(pos(), size());
        setFixedSize(size()); // the window manager's sizing too
    } else {
        lockedGeometry_ = QRect();
        setMinimumSize(kMinimumWidth, kMinimumHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        limitToDesktop();
    }
}

void TFrmMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moved from outside (the window manager): back to where the recording
    // started. Until it is back and repainted, the window may stand over the
    // area: the frames repeat the last one meanwhile.
    if (isRecording() && lockedGeometry_.isValid() && pos() != lockedGeometry_.topLeft()) {
        updateRecordingHold();
        const QPoint back = lockedGeometry_.topLeft();
        QTimer::singleShot(0, this, [this, back] {
            if (!isRecording())
                return;
            move(back);
            QTimer::singleShot(kRepaintSettleMs, this, &TFrmMain::updateRecordingHold);
        });
    }
}

void TFrmMain::updateRecordingHold()
{
    if (!recording_)
        return;
    // Only what covers the area matters: a post-capture dialog left open
    // beside it must not freeze the recording.
    const QRect area = ToLogicalPixels(recording_->Area());
    bool ours = lockedGeometry_.isValid() && pos() != lockedGeometry_.topLeft(); // moved off its place
    for (const QWidget* top : QApplication::topLevelWidgets())
        ours = ours
            || (top != this && top->isVisible() && top->windowType() != Qt::Desktop
                && top->frameGeometry().intersects(area));
    recording_->SetHeld(ours);
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (recording_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        if (event->type() == QEvent::Show)
            updateRecordingHold();
        else if (event->type() == QEvent::Hide)
            QTimer::singleShot(kRepaintSettleMs, this, &TFrmMain::updateRecordingHold);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lv
