// The main window as a recorder: the hole into an animated GIF, from the menu
// or the second hot key, with the window held in place and framed in red. The
// recording itself is the controller's.
#include "app/FrmMain.h"

#include "app/CaptureDelay.h"
#include "app/RecordingController.h"
#include "app/SettingsHotKey.h"
#include "capture/SettingsKeys.h"
#include "platform/x11/GlobalHotKey.h"
#include "platform/x11/WindowState.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QMoveEvent>
#include <QTimer>
#include <QToolButton>

namespace lv {

namespace {

constexpr int kCaptionIntervalMs = 1000;

} // namespace

void TFrmMain::buildRecording()
{
    TimerGrabacion = new QTimer(this);
    TimerGrabacion->setObjectName(QStringLiteral("TimerGrabacion"));
    TimerGrabacion->setInterval(kCaptionIntervalMs);
    connect(TimerGrabacion, &QTimer::timeout, this, &TFrmMain::TimerGrabacionTimer);

    recordHotKey_ = std::make_unique<TSettingsHotKey>(desktop_, kRecordAction, settings::kRecordHotKey, GlobalHotKey::kRecordDefaultKey, [this] { onRecordHotKey(); });
    recorder_ = std::make_unique<TRecordingController>(*this, host_, pipeline_, desktop_, *TimerGrabacion);
}

bool TFrmMain::isRecording() const
{
    return recorder_ && recorder_->isRecording();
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
    // A capture waiting for its delay gives way to the recording.
    delay_->cancel();
    recorder_->start();
}

void TFrmMain::Detenergrabacin1Click()
{
    recorder_->stop();
}

void TFrmMain::TimerGrabacionTimer()
{
    recorder_->showProgress();
}

void TFrmMain::showRecording(bool recording)
{
    lockGeometry(recording);
    if (!recording)
        keepAboveWhileRecording(false);
    frame_.setRecording(recording);
    GrabarGIF1->setVisible(!recording);
    Detenergrabacin1->setVisible(recording);
    if (!recording)
        FormResize(); // the caption with the hole's size again
}

void TFrmMain::keepAboveWhileRecording(bool above)
{
    // A click into the recorded window through the hole would raise it over
    // ours and hide the red frame and the caption: while it records, the
    // window stays above the others; afterwards it is as the user chose.
    if (!btn_on_top->isChecked())
        SetWindowKeptAbove(winId(), above);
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
        setFixedSize(size()); // the window manager's sizing too
    } else {
        setMinimumSize(kMinimumWidth, kMinimumHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        limitToDesktop();
    }
}

void TFrmMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (recorder_)
        recorder_->windowMoved();
}

} // namespace lv
