#include "capture/CapturePipeline.h"

#include "capture/AppPaths.h"
#include "capture/CaptureFileName.h"
#include "capture/NamePattern.h"
#include "capture/SharedState.h"

#include <QDateTime>
#include <QDir>

#include <exception>
#include <utility>
#include <vector>

namespace lv {

namespace {

// Puts the caption back and shows the window again whatever way a request ends.
class WindowRestorer {
public:
    explicit WindowRestorer(ICaptureHost& host) : host_(host) {}
    WindowRestorer(const WindowRestorer&) = delete;
    WindowRestorer& operator=(const WindowRestorer&) = delete;
    ~WindowRestorer()
    {
        if (hidden_)
            host_.showAgain();
        if (captionSet_)
            host_.setCaption(savedCaption_);
    }

    void setCaption(const QString& caption)
    {
        savedCaption_ = host_.caption();
        captionSet_ = true;
        host_.setCaption(caption);
    }
    void restoreCaption()
    {
        host_.setCaption(savedCaption_);
        captionSet_ = false;
    }
    void hidden() { hidden_ = true; }
    void shown()
    {
        host_.showAgain();
        hidden_ = false;
    }

private:
    ICaptureHost& host_;
    QString savedCaption_;
    bool captionSet_ = false;
    bool hidden_ = false;
};

// Clears the flag that keeps a second request out while the window is hidden.
class WaitFlag {
public:
    explicit WaitFlag(bool& flag) : flag_(flag) { flag_ = true; }
    WaitFlag(const WaitFlag&) = delete;
    WaitFlag& operator=(const WaitFlag&) = delete;
    ~WaitFlag() { flag_ = false; }

private:
    bool& flag_;
};

QRect nonNegative(const QRect& r)
{
    return {r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height()))};
}

// The name pattern of one capture, expanded for any title at one moment: the
// first expansion reads the clock as ExpandNamePattern does, later ones get
// the same readings again, so that a title cut short changes nothing else.
class PatternAtOneMoment {
public:
    PatternAtOneMoment(QString pattern, int captureCount) : pattern_(std::move(pattern)), count_(captureCount) {}

    QString operator()(const QString& title)
    {
        std::size_t reading = 0;
        return ExpandNamePattern(pattern_, title, count_, [this, &reading] {
            if (reading == moments_.size())
                moments_.push_back(QDateTime::currentDateTime());
            return moments_[reading++];
        });
    }

private:
    QString pattern_;
    int count_;
    std::vector<QDateTime> moments_;
};

} // namespace

void TCapturePipeline::run()
{
    if (waiting_)
        return;

    const CaptureMode mode = host_.captureMode();
    if (mode == CaptureMode::ActiveWindow && host_.isMainWindowActive()) {
        host_.showMessage(MessageIcon::Information, QStringLiteral("Error"), QString::fromUtf8(kActiveWindowGuardText));
        return;
    }

    beginRequest();
    WindowRestorer restorer(host_);
    restorer.setCaption(QString::fromUtf8(kCapturingCaption));
    // Asked once: the title in the name and the rectangle grabbed are of the same window.
    const std::optional<DesktopWindow> foreground = desktop_.foregroundWindow();
    const QString windowTitle = titleOf(foreground);

    const OutputFormat format = host_.outputFormat();
    QString savedPath;
    bool failed = false;
    try {
        Bitmap capture;
        if (mode == CaptureMode::Frame) {
            host_.bringToFront();
            // A desktop may take its time (events flow meanwhile): one request at a time.
            WaitFlag wait(waiting_);
            capture = GrabAndWait(desktop_, nonNegative(host_.holeOnScreen()));
        } else {
            {
                WaitFlag wait(waiting_);
                restorer.hidden();
                host_.hideAndWait();
                QRect source;
                if (mode == CaptureMode::FullScreen) {
                    source = host_.fullScreenIsPrimaryMonitor() ? desktop_.primaryMonitorRect() : desktop_.screenRect();
                    // A desktop that reads any area but cannot tell where its
                    // screen lies would otherwise save an empty picture. (One
                    // that reads nothing says why when it is asked to grab.)
                    if (source.isEmpty() && desktop_.can(DesktopCapability::RegionByCoordinates))
                        throw DesktopError(DesktopFailure::NotOffered, "this desktop does not tell where its screen is");
                } else if (foreground)
                    source = foreground->outerRect;
                else
                    throw DesktopError(DesktopFailure::NoActiveWindow, "this desktop does not tell which window is in front");
                capture = GrabAndWait(desktop_, nonNegative(source));
            }
            restorer.shown();
        }

        if (format == OutputFormat::Clipboard)
            writer_.copyToClipboard(capture);
        else
            savedPath = saveToFile(capture, format, windowTitle, failed);
    } catch (const std::exception&) {
        // Outside the save step: a grab that the desktop refused, a clipboard
        // held by another program. Nothing was delivered; say why.
        restorer.shown();
        restorer.restoreCaption();
        host_.captureFailed(TCaptureFailure::OfDesktop(std::current_exception()));
        return;
    }

    endRequest(savedPath, failed, format == OutputFormat::Clipboard, [&restorer] { restorer.restoreCaption(); });
    if (format == OutputFormat::Clipboard)
        host_.showMessage(MessageIcon::Information, QStringLiteral("Captura realizada"),
            QString::fromUtf8(kCopiedToClipboardText));
}

void TCapturePipeline::beginRequest()
{
    host_.enableLastCapture();
    TSharedState& state = SharedState();
    ++state.CaptureCount;
    CreateCapturesFolder(state.CapturesFolder);
}

void TCapturePipeline::endRequest(const QString& savedPath, bool failed, bool toClipboard,
    const std::function<void()>& afterSound)
{
    if (host_.soundEnabled())
        host_.playCameraSound();
    if (afterSound)
        afterSound();
    host_.bringToFront();
    if (failed)
        return;
    host_.setLastCapturePath(toClipboard ? SharedState().CapturesFolder : savedPath);
    if (!toClipboard && host_.savedDialogWanted())
        host_.showSavedDialog();
}

QString TCapturePipeline::titleOf(const std::optional<DesktopWindow>& foreground) const
{
    if (!foreground)
        return {};
    // Our own caption may not have reached the desktop yet.
    if (foreground->id != 0 && foreground->id == host_.windowId())
        return host_.caption().left(99);
    return foreground->title;
}

QString TCapturePipeline::createNewFile(const QString& extension, const QString& windowTitle,
    const std::function<void(const QString& path)>& create)
{
    TSharedState& state = SharedState();
    if (!state.CapturesFolder.endsWith(QLatin1Char('/')))
        state.CapturesFolder += QLatin1Char('/');
    const QString folder = state.CapturesFolder;
    TCaptureFileNames names(folder, extension, windowTitle,
        PatternAtOneMoment(host_.namePattern(), state.CaptureCount), FileNameLimit(folder));
    // Ends, at the latest, when the suffix has grown past the name length limit.
    for (;;) {
        const QString path = folder + names.next() + extension;
        try {
            create(path);
            return path;
        } catch (const FileExistsError&) {
            // Taken after the look: never write over it or through it.
        }
    }
}

QString TCapturePipeline::saveToFile(Bitmap& capture, OutputFormat format, const QString& windowTitle, bool& failed)
{
    TCaptureFailure failure;
    try {
        return createNewFile(ExtensionFor(format), windowTitle,
            [&](const QString& path) { write(capture, format, path); });
    } catch (...) {
        // A partly written file stays where it is.
        failure = TCaptureFailure::OfSave(std::current_exception(), SharedState().CapturesFolder);
    }
    host_.captureFailed(failure);
    failed = true;
    return {};
}

void TCapturePipeline::write(Bitmap& capture, OutputFormat format, const QString& path)
{
    switch (format) {
    case OutputFormat::Jpg: writer_.writeJpeg(capture, host_.jpegQuality(), path); break;
    case OutputFormat::Gif: writer_.writeGif(capture, host_.gifPaletteIndex(), path); break;
    case OutputFormat::Bmp: writer_.writeBmp(capture, path); break;
    case OutputFormat::Png: writer_.writePng(capture, path); break;
    case OutputFormat::Clipboard: break;
    }
}

} // namespace lv
