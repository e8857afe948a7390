#pragma once
// A recording of the main window's hole into an animated GIF: the session on
// its own thread, the caption's clock and frame count, and the frames held
// while something of ours (a menu, a dialog, the window moved off its place)
// stands over the area. The area is where the hole was at the start; the
// window goes back there when something else moves it.
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace lv {

class ICaptureHost;
class IDesktopBackend;
class TCapturePipeline;
class TFrmMain;
class TRecordingSession;

class TRecordingController : public QObject {
    Q_OBJECT

public:
    // `captionTimer` ticks showProgress() while a recording runs.
    TRecordingController(TFrmMain& window, ICaptureHost& host, TCapturePipeline& pipeline, IDesktopBackend& desktop,
        QTimer& captionTimer);
    // A recording still running is finished: every frame grabbed is in the file.
    ~TRecordingController() override;

    bool isRecording() const { return recording_ != nullptr; }

    void start();
    void stop() { finish(false); }
    // The caption's time and frame count; stops when the file's folder is gone.
    void showProgress();
    // Finishes the file without telling the user: the program is going.
    void finishSilently();
    // The window has moved: when it was not us, it goes back to its place.
    void windowMoved();

    struct OwnWindows; // what the recording's thread learns of our windows

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void waitForFirstFrame(unsigned generation);
    void finish(bool folderLost);
    void onEnded(unsigned generation);
    void updateHold();
    bool covers(const QWidget& top, const QRect& area) const;

    TFrmMain& window_;
    ICaptureHost& host_;
    TCapturePipeline& pipeline_;
    IDesktopBackend& desktop_;
    QTimer& captionTimer_;
    std::unique_ptr<TRecordingSession> recording_;
    unsigned generation_ = 0; // tells a late "ended" of a finished recording from the running one's
    QString path_;
    std::optional<QPoint> lockedAt_; // where the window stays while recording
    std::shared_ptr<OwnWindows> own_;
    // Runs from each move off the place until the window has been back long
    // enough for what it uncovered to be painted again.
    QTimer* settle_ = nullptr;
    QElapsedTimer clock_; // from the first frame: a desktop may ask the user first
    bool framesCame_ = false;
};

} // namespace lv
