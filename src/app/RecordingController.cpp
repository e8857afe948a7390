#include "app/RecordingController.h"

#include "app/DevicePixels.h"
#include "app/FrmMain.h"
#include "app/MainDialogs.h"
#include "capture/CapturePipeline.h"
#include "capture/RecordingSession.h"
#include "capture/SharedState.h"
#include "kinds/CaptureKinds.h"
#include "app/ServerPosition.h"
#include "platform/x11/ForegroundWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <mutex>
#include <vector>

namespace lv {

// Shared with the recording's thread, which asks the X server where these
// windows are right before and after each grab: the server knows of a move
// the window manager has made before this thread is told of it, and a frame
// grabbed in between must not be kept.
struct TRecordingController::OwnWindows {
    QRect area;                  // device pixels, as the server counts
    unsigned long main = 0;      // the main window, whose hole is the area...
    QPoint home;                 // ...when its outer corner is here
    std::atomic<std::uint64_t> stamp{0}; // counts the moves and shows we heard of
    std::mutex mutex;
    std::vector<unsigned long> others; // our other windows on the screen

    TOwnWindowsLook look()
    {
        std::vector<unsigned long> shown;
        {
            const std::lock_guard lock(mutex);
            shown = others;
        }
        const QRect at = WindowOuterRect(main);
        bool clear = at.isEmpty() || at.topLeft() == home;
        for (const unsigned long window : shown)
            clear = clear && !WindowOuterRect(window).intersects(area);
        // After the server's answers: a move we heard of before them shows here.
        return {clear, stamp.load()};
    }
};

namespace {

// Long enough for the windows beneath a menu or dialog of ours that has just
// closed to paint themselves again: until then the screen there still shows it.
constexpr int kRepaintSettleMs = 200;
constexpr int kFirstFramePollMs = 50;

// The frames due so far, and of those the ones the recording could not take
// (grabs slower than the rate, an encoder behind): the same count that
// `lentevisor-cli record` gives at its end.
QString recordingCaption(qint64 elapsedMs, std::size_t taken, std::size_t skipped)
{
    const qint64 seconds = elapsedMs / 1000;
    QString caption = QStringLiteral("Grabando %1:%2 (%3 cuadros")
                          .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                          .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                          .arg(taken + skipped);
    if (skipped > 0)
        caption += QStringLiteral(", %1 omitidos").arg(skipped);
    return caption + QLatin1Char(')');
}

} // namespace

TRecordingController::TRecordingController(TFrmMain& window, ICaptureHost& host, TCapturePipeline& pipeline,
    IDesktopBackend& desktop, QTimer& captionTimer)
    : window_(window), host_(host), pipeline_(pipeline), desktop_(desktop), captionTimer_(captionTimer),
      settle_(new QTimer(this))
{
    settle_->setSingleShot(true);
    settle_->setInterval(kRepaintSettleMs);
    connect(settle_, &QTimer::timeout, this, &TRecordingController::updateHold);
    // Our own menus and dialogs may open over the hole: watched, so that they stay out of the frames.
    qApp->installEventFilter(this);
}

TRecordingController::~TRecordingController() = default;

void TRecordingController::start()
{
    if (isRecording() || pipeline_.waitingForRepaint())
        return;
    // Only the hole is recorded: the other modes give it back first.
    if (window_.captureMode() != CaptureMode::Frame) {
        window_.btn_marco->setChecked(true);
        window_.btn_marcoClick();
    }
    const TMainDialogs* dialogs = window_.dialogs();
    const RecordingFormat format = dialogs ? dialogs->recordFormat() : kDefaultRecordingFormat;
    const QRect area = host_.holeOnScreen();
    if (!IsRecordableArea(area, format))
        return;

    pipeline_.beginRequest();

    // The menu that started it may just have closed over the hole.
    TRecordingRequest request;
    request.area = area;
    request.fps = dialogs ? dialogs->recordFps() : kDefaultRecordFps;
    request.pointer = dialogs ? dialogs->recordPointer() : kDefaultRecordPointer;
    request.quality = (dialogs ? dialogs->recordCompact() : kDefaultRecordCompact) ? gif::TGIFQuality::Compact
                                                                                 : gif::TGIFQuality::Exact;
    request.format = format;
    request.startDelayMs = kRepaintSettleMs;
    // Until updateHold() below has looked: on a busy machine the first grab
    // could otherwise come before it, with our menu or dialog in the frame.
    request.startHeld = true;
    // The window's place as the server has it, which is where it is kept.
    SyncPositionFromServer(window_);
    own_ = std::make_shared<OwnWindows>();
    own_->area = area;
    own_->main = NativeWindowId(window_);
    own_->home = ServerTopLeftInDevicePixels(window_);
    request.ownWindows = [own = own_] { return own->look(); };
    const unsigned generation = ++generation_;
    // Told on the recording's thread; acted on here.
    auto ended = [this, generation] {
        QMetaObject::invokeMethod(this, [this, generation] { onEnded(generation); }, Qt::QueuedConnection);
    };
    try {
        // The name is taken now, so that the file carries it from its first
        // frame: what a full disk leaves behind is found where it belongs.
        path_ = pipeline_.createNewFile(ExtensionFor(format),
            pipeline_.titleOf(desktop_.foregroundWindow()), [&](const QString& path) {
                recording_ = std::make_unique<TRecordingSession>(
                    QFile::encodeName(path).toStdString(), request, desktop_, ended);
            });
    } catch (...) {
        host_.captureFailed(TCaptureFailure::OfSave(std::current_exception(), SharedState().CapturesFolder));
        return;
    }

    lockedAt_ = window_.pos();
    window_.showRecording(true);
    framesCame_ = false;
    showProgress();
    captionTimer_.start();
    updateHold();
    waitForFirstFrame(generation);
}

void TRecordingController::waitForFirstFrame(unsigned generation)
{
    // Looked for more often than the caption changes: the window should be
    // kept above from the first frame on, not up to a second later.
    if (!recording_ || generation != generation_ || framesCame_)
        return;
    if (recording_->Frames() > 0)
        showProgress();
    else
        QTimer::singleShot(kFirstFramePollMs, this, [this, generation] { waitForFirstFrame(generation); });
}

void TRecordingController::showProgress()
{
    if (!recording_)
        return;
    // An open file does not notice its folder going away: look for it.
    if (!QFileInfo::exists(path_)) {
        finish(true);
        return;
    }
    // The recording begins with its first frame. Before it the desktop may
    // be asking the user what to share (GNOME's chooser): the time does not
    // run yet, and the window, kept above the others from then on, does not
    // cover the question.
    if (!framesCame_ && recording_->Frames() > 0) {
        framesCame_ = true;
        clock_.start();
        window_.keepAboveWhileRecording(true);
    }
    host_.setCaption(
        recordingCaption(framesCame_ ? clock_.elapsed() : 0, recording_->Frames(), recording_->Skipped()));
}

void TRecordingController::onEnded(unsigned generation)
{
    // Only a failure ends a recording by itself; a stop asked for here has
    // been finished already, and this is its late notice.
    if (recording_ && generation == generation_)
        finish(false);
}

void TRecordingController::finish(bool folderLost)
{
    if (!recording_)
        return;
    captionTimer_.stop();
    recording_->Stop();
    std::exception_ptr error;
    try {
        recording_->Finish();
    } catch (...) {
        error = std::current_exception();
    }
    const std::size_t frames = recording_->Frames();
    recording_.reset();
    lockedAt_.reset();
    settle_->stop();
    own_.reset();
    window_.showRecording(false);

    const bool failed = folderLost || error != nullptr;
    // Stopped before its first frame (the desktop still asking which monitor
    // to share): nothing was recorded and no file is left, nothing to tell.
    if (!failed && frames == 0) {
        host_.bringToFront();
        return;
    }
    if (failed)
        host_.captureFailed(TCaptureFailure::OfSave(error, SharedState().CapturesFolder));
    // Then as after a capture: the sound, the window in front, the dialog.
    pipeline_.endRequest(path_, failed);
}

void TRecordingController::finishSilently()
{
    recording_.reset();
    lockedAt_.reset();
    own_.reset();
}

void TRecordingController::windowMoved()
{
    if (!isRecording() || !lockedAt_)
        return;
    // A frame grabbed across a move may show the window anywhere.
    ++own_->stamp;
    if (window_.pos() == *lockedAt_)
        return;
    // Moved from outside (the window manager): back to where the recording
    // started. Until it has been back for a while (a drag moves it again and
    // again) and what it uncovered has been painted, the frames repeat the
    // last one.
    settle_->start();
    updateHold();
    const QPoint back = *lockedAt_;
    QTimer::singleShot(0, this, [this, back] {
        if (isRecording() && window_.pos() != back)
            window_.setPlace(QRect(back, window_.size()));
    });
}

bool TRecordingController::covers(const QWidget& top, const QRect& area) const
{
    return &top != &window_ && top.isVisible() && top.windowType() != Qt::Desktop
        && top.frameGeometry().intersects(area);
}

void TRecordingController::updateHold()
{
    if (!recording_)
        return;
    // Only what covers the area matters: a post-capture dialog left open
    // beside it must not freeze the recording.
    const QRect area = ToLogicalPixels(recording_->Area());
    bool ours = settle_->isActive() || (lockedAt_ && window_.pos() != *lockedAt_); // moved off its place
    std::vector<unsigned long> others;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        ours = ours || covers(*top, area);
        if (top != &window_ && top->isVisible() && top->windowType() != Qt::Desktop)
            others.push_back(NativeWindowId(*top));
    }
    {
        const std::lock_guard lock(own_->mutex);
        own_->others = std::move(others);
    }
    ++own_->stamp;
    recording_->SetHeld(ours);
}

bool TRecordingController::eventFilter(QObject* watched, QEvent* event)
{
    if (recording_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        if (event->type() == QEvent::Show || event->type() == QEvent::Move)
            updateHold();
        else if (event->type() == QEvent::Hide)
            QTimer::singleShot(kRepaintSettleMs, this, &TRecordingController::updateHold);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lv
