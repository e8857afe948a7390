// The capture request with a fake window, desktop and writers: the order of
// its steps, the names it picks and every way it ends.
#include "capture/CaptureFileName.h"
#include "capture/CapturePipeline.h"
#include "capture/CaptureWriter.h"
#include "capture/SharedState.h"
#include "desktop/DesktopBackend.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/qt/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lv {
namespace {

struct Message {
    MessageIcon icon;
    QString title;
    QString text;
};

// The window's side of a capture, driven by plain fields. A test sets the fields the pipeline asks
// about, and the calls that do something add a line to the log. Questions are answered without
// logging, so the log reads as the sequence of visible steps.
class FakeHost : public ICaptureHost {
public:
    CaptureMode mode = CaptureMode::Frame;
    OutputFormat format = OutputFormat::Jpg;
    int palette = 0;
    int quality = 80;
    QString pattern = QStringLiteral("X");
    bool sound = true;
    bool dialogWanted = true;
    bool active = false;
    // The caption to be put back after a capture; several tests compare with this exact text.
    QString windowCaption = QStringLiteral("Lentevisor - por Quirovan (350px por 250px)");
    QString foregroundTitle = QStringLiteral("Editor");
    QRect hole{100, 159, 350, 250};
    QRect foreground{10, 20, 30, 40};
    // Twice as wide as the primary monitor, so a grab of one cannot pass for a grab of the other.
    QRect screen{0, 0, 2560, 1024};
    QRect primary{0, 0, 1280, 1024};
    bool primaryOnly = true;
    // Differs from foregroundId, so by default another program's window is in front and the name
    // takes that window's title.
    DesktopWindowId ownWindow = 77;
    DesktopWindowId foregroundId = 42;
    // When false, the desktop drops its ActiveWindow capability and reports no foreground window.
    bool tellsForeground = true;
    // Runs inside hideAndWait, where a real window would be letting events through, so a test can
    // make a second request at that point.
    std::function<void()> duringWait;
    // Returns a picture of just the size asked for. A test replaces it with one that throws to
    // play a desktop that refuses.
    std::function<Bitmap(const QRect&)> grabber = [](const QRect& r) {
        return Bitmap(r.width(), r.height(), PixelFormat::Bits32, true);
    };

    QStringList log;
    QList<Message> messages;
    QList<TCaptureFailure> failures;
    QList<QRect> grabs;
    // A text no capture would set, so a path that was not touched can be told from an empty one.
    QString lastPath = QStringLiteral("(none)");
    bool hidden = false;

    CaptureMode captureMode() const override { return mode; }
    OutputFormat outputFormat() const override { return format; }
    int gifPaletteIndex() const override { return palette; }
    int jpegQuality() const override { return quality; }
    QString namePattern() const override { return pattern; }
    bool soundEnabled() const override { return sound; }
    bool savedDialogWanted() const override { return dialogWanted; }
    bool isMainWindowActive() const override { return active; }
    QString caption() const override { return windowCaption; }
    void setCaption(const QString& c) override
    {
        // Stored as well as logged, because the pipeline reads the caption back, both to restore
        // it and to name a capture of our own window.
        windowCaption = c;
        log << QStringLiteral("caption ") + c;
    }
    void bringToFront() override { log << QStringLiteral("front"); }
    QRect holeOnScreen() const override { return hole; }
    void hideAndWait() override
    {
        // Set before duringWait runs, so nested calls see the window as already gone.
        hidden = true;
        log << QStringLiteral("hide+wait");
        if (duringWait)
            duringWait();
    }
    void showAgain() override
    {
        hidden = false;
        log << QStringLiteral("show");
    }
    void enableLastCapture() override { log << QStringLiteral("enable last"); }
    bool fullScreenIsPrimaryMonitor() const override { return primaryOnly; }
    DesktopWindowId windowId() const override { return ownWindow; }
    void playCameraSound() override { log << QStringLiteral("sound"); }
    void showMessage(MessageIcon icon, const QString& title, const QString& text) override
    {
        // Just the title goes into the log, to place the message among the steps. Icon and text
        // are kept in messages.
        log << QStringLiteral("message ") + title;
        messages << Message{icon, title, text};
    }
    // Kept apart from showMessage, so a test can tell a reported failure from a message box.
    void captureFailed(const TCaptureFailure& failure) override
    {
        log << QStringLiteral("failed");
        failures << failure;
    }
    void setLastCapturePath(const QString& path) override
    {
        lastPath = path;
        log << QStringLiteral("path");
    }
    void showSavedDialog() override { log << QStringLiteral("dialog"); }
};

// The desktop beside the fake window: it tells what the window's fields say
// and logs into the window's log, so that one log shows the order of all steps.
class FakeDesktop : public IDesktopBackend {
public:
    explicit FakeDesktop(FakeHost& host) : host_(host) {}

    QString name() const override { return QStringLiteral("fake"); }
    DesktopCapabilities capabilities() const override
    {
        // Worked out anew at each call, so a test may change tellsForeground between two captures.
        return host_.tellsForeground ? DesktopCapabilities(DesktopCapability::RegionByCoordinates)
                | DesktopCapability::ActiveWindow
                                     : DesktopCapabilities(DesktopCapability::RegionByCoordinates);
    }
    QRect screenRect() override { return host_.screen; }
    QRect primaryMonitorRect() override { return host_.primary; }
    // Answers through done, with either a picture or an error. The request is logged and recorded
    // before the grabber runs, so a refused grab still counts as one that was asked for.
    void grab(const QRect& r, std::function<void(GrabResult)> done) override
    {
        // The word "hidden" tells the tests that the window was out of the way at the moment of
        // the grab.
        host_.log << QStringLiteral("grab") + (host_.hidden ? QStringLiteral(" hidden") : QString());
        host_.grabs << r;
        // Shared because the late answer is delivered after this function has returned, from a
        // callback that may be copied.
        auto result = std::make_shared<GrabResult>();
        try {
            result->picture = host_.grabber(r);
        } catch (...) {
            // An exception travels inside the result instead of leaving grab, so a refusal reaches
            // the caller by the same road whether the answer comes now or later.
            result->error = std::current_exception();
        }
        if (!answerLater) {
            done(std::move(*result));
            return;
        }
        // A timer needs an event loop to fire. With no application object the callback is put
        // aside uncalled, and the pipeline has to notice by itself that no answer is coming.
        if (QCoreApplication::instance() == nullptr) {
            unanswered = std::move(done); // no event loop: the answer never comes
            return;
        }
        // From the event loop, as a desktop that asks the user first does.
        QTimer::singleShot(0, [this, result, done] {
            // Before done, so the pipeline is still waiting when a test makes its second request.
            if (meanwhile)
                meanwhile();
            done(std::move(*result));
        });
    }
    bool answerLater = false;
    std::function<void()> meanwhile; // runs in the event loop before a late answer
    std::function<void(GrabResult)> unanswered;
    std::unique_ptr<IFrameSource> openFrameSource(const QRect&, bool, const std::atomic<bool>&) override
    {
        return nullptr;
    }
    std::optional<DesktopWindow> foregroundWindow() override
    {
        // Logged even when there is no window to tell, since the log shows that the question was
        // asked.
        host_.log << QStringLiteral("title");
        if (!host_.tellsForeground)
            return std::nullopt;
        return DesktopWindow{host_.foregroundId, host_.foregroundTitle, host_.foreground};
    }
    DesktopWindowId windowUnderPointer() override { return 0; }
    QRect windowOuterRect(DesktopWindowId) override { return {}; }
    bool isWindowViewable(DesktopWindowId) override { return false; }
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName&, QKeyCombination, std::function<void()>) override
    {
        return nullptr;
    }

private:
    FakeHost& host_;
};

// Makes an empty file, new as the real writers make theirs, where they would
// write the picture; or fails after that.
class FakeWriter : public ICaptureWriter {
public:
    // Makes a write throw after the file has been created, like a disk that fills up halfway.
    bool fail = false;
    // Holds each path a write was tried at, failed ones included, so an empty list proves that no
    // write was even begun.
    QStringList paths;
    int lastQuality = -1;
    int lastPalette = -1;
    int clipboardCopies = 0;
    QSize lastSize;

    void writeJpeg(const Bitmap& b, int quality, const QString& path) override
    {
        lastQuality = quality;
        write(b, path);
    }
    void writeGif(Bitmap& b, int paletteIndex, const QString& path) override
    {
        lastPalette = paletteIndex;
        write(b, path);
    }
    void writeBmp(Bitmap& b, const QString& path) override { write(b, path); }
    void writePng(const Bitmap& b, const QString& path) override { write(b, path); }
    void copyToClipboard(const Bitmap& b) override
    {
        lastSize = QSize(b.width(), b.height());
        ++clipboardCopies;
    }

private:
    void write(const Bitmap& b, const QString& path)
    {
        // Recorded before the file is opened, so a path stays in the list when opening it throws.
        paths << path;
        lastSize = QSize(b.width(), b.height());
        // NewOnly keeps the fake as strict as the real writers: the file must be one this call
        // creates. A missing parent folder makes this line throw, which is how the tests of
        // unusable folders get their failed save.
        FileStream file(QFile::encodeName(path).toStdString(), FileCreation::NewOnly);
        if (fail)
            throw StreamError(kStreamWriteError);
    }
};

class CapturePipelineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/capturas/");
        // The shared state lives as long as the process. Without this reset the capture count and
        // folder of one test would leak into the next.
        SharedState() = TSharedState{};
        // The folder is named but not made, so each first capture also exercises making it.
        SharedState().CapturesFolder = folder;
    }

    // A new captures folder, not made yet, for one case of a table.
    void freshFolder()
    {
        // A new number for each call, so files left by an earlier case cannot take names in this
        // one. The capture count starts again at zero as well.
        folder = dir.path() + QStringLiteral("/capturas-%1/").arg(++folders);
        SharedState() = TSharedState{};
        SharedState().CapturesFolder = folder;
    }

    // File names of the attempted writes, in the order they were made. Names the pipeline passed
    // over before calling the writer do not appear.
    QStringList names() const
    {
        QStringList out;
        for (const QString& p : writer.paths)
            out << QFileInfo(p).fileName();
        return out;
    }

    // Order matters from here on: the folder comes first, and host and writer stand before the
    // objects that keep references to them, so they are built earlier and destroyed later.
    QTemporaryDir dir;
    QString folder;
    int folders = 0;
    FakeHost host;
    FakeDesktop desktop{host};
    FakeWriter writer;
    TCapturePipeline pipeline{host, desktop, writer};
};

TEST_F(CapturePipelineTest, FrameCaptureRunsItsStepsInOrder)
{
    // Not the default of 80, so the check below proves that the host's setting reached the writer.
    host.quality = 37;
    pipeline.run();

    // The foreground title is read after the caption changes and before our window comes to the
    // front. The caption is put back after the sound, and the path is set before the dialog opens.
    // A Frame capture has no "hide+wait" or "show" in it.
    const QStringList expected = {
        QStringLiteral("enable last"),
        QStringLiteral("caption Capturando..."),
        QStringLiteral("title"),
        QStringLiteral("front"),
        QStringLiteral("grab"),
        QStringLiteral("sound"),
        QStringLiteral("caption Lentevisor - por Quirovan (350px por 250px)"),
        QStringLiteral("front"),
        QStringLiteral("path"),
        QStringLiteral("dialog"),
    };
    // Compares the whole log, so an extra step fails the test as much as a missing or misplaced
    // one.
    EXPECT_EQ(host.log, expected);
    ASSERT_EQ(host.grabs.size(), 1);
    EXPECT_EQ(host.grabs[0], host.hole);
    EXPECT_EQ(writer.lastSize, QSize(350, 250));
    EXPECT_EQ(writer.lastQuality, 37);
    EXPECT_EQ(host.lastPath, folder + QStringLiteral("X.jpg"));
    EXPECT_TRUE(QFileInfo(host.lastPath).isFile());
    EXPECT_EQ(SharedState().CaptureCount, 1);
}

TEST_F(CapturePipelineTest, TakenNamesGrowBracketedSuffixes)
{
    struct Case {
        const char* pattern;
        QStringList expected;
    };
    // Each taken name keeps its suffixes and gets one more, so the third capture is "X [2] [3]"
    // and not "X [3]". An empty pattern is allowed, and its name is the extension alone until a
    // suffix is needed.
    const Case cases[] = {
        {"X", {"X.jpg", "X [2].jpg", "X [2] [3].jpg", "X [2] [3] [4].jpg"}},
        {"", {".jpg", " [2].jpg", " [2] [3].jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Called again to reset the count. The folder stays the same one, which is harmless here
        // because names from the two patterns cannot meet.
        SetUp();
        writer.paths.clear();
        host.pattern = QString::fromUtf8(c.pattern);
        // One capture for each expected name, with the earlier files left in place to force the
        // suffixes.
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            pipeline.run();
        EXPECT_EQ(names(), c.expected);
        for (const QString& p : writer.paths)
            EXPECT_TRUE(p.startsWith(folder)) << p.toStdString();
    }
}

// A directory at a name takes that name as a file would: the capture goes
// on to the next one, and is saved.
TEST_F(CapturePipelineTest, ExtensionFollowsTheFormatAndADirectoryTakesItsName)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("X.gif")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("X [2].gif")));
    host.format = OutputFormat::Gif;
    host.palette = 3;
    pipeline.run();
    // The extension is part of what has to be unique, so the directories called X.gif do not push
    // X.bmp or X.png to a suffix.
    host.format = OutputFormat::Bmp;
    pipeline.run();
    host.format = OutputFormat::Png;
    pipeline.run();
    // A single GIF path in the list means both directories were passed over before the writer was
    // called, as the writer records failed attempts too.
    EXPECT_EQ(names(), (QStringList{"X [2] [3].gif", "X.bmp", "X.png"}));
    EXPECT_TRUE(host.failures.isEmpty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("X [2] [3].gif")).isFile());
    EXPECT_EQ(writer.lastPalette, 3);
}

TEST_F(CapturePipelineTest, NameComesFromThePatternWithTheForegroundTitleAndCount)
{
    host.pattern = QStringLiteral("%titulo - %n");
    host.foregroundTitle = QStringLiteral("C:\\Docs\\a.txt - Editor");
    // The count goes up before the name is made, so 3 here becomes 4 in the file name.
    SharedState().CaptureCount = 3;
    pipeline.run();
    // The colon and the backslashes each become one space, which leaves two spaces after "C". The
    // dot in a.txt stays.
    EXPECT_EQ(names(), QStringList{QStringLiteral("C  Docs a.txt - Editor - 4.jpg")});
}

TEST_F(CapturePipelineTest, MissingFolderIsCreatedAndGetsItsSlash)
{
    QString bare = folder;
    // Takes off the trailing slash. File names are appended to the folder directly, so without the
    // repair "capturasX.jpg" would land beside it.
    bare.chop(1);
    SharedState().CapturesFolder = bare;
    pipeline.run();
    // The corrected form is written back to the shared state, not just used for this one capture.
    EXPECT_EQ(SharedState().CapturesFolder, folder);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("X.jpg")).isFile());
}

TEST_F(CapturePipelineTest, FailedSaveReportsTheFolderAndStillPlaysTheSound)
{
    // A known old value, to show that a failed save leaves the last good capture in place.
    host.lastPath = QStringLiteral("previous.jpg");
    writer.fail = true;
    pipeline.run();

    ASSERT_EQ(host.failures.size(), 1);
    EXPECT_EQ(host.failures[0].kind, TCaptureFailure::Kind::SaveFailed);
    EXPECT_EQ(host.failures[0].folder, folder);
    EXPECT_TRUE(host.messages.isEmpty());
    // The picture was taken, so the camera sound plays although saving it failed. A refused grab
    // is silent.
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    EXPECT_EQ(host.lastPath, QStringLiteral("previous.jpg"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("enable last")));
    // The number is used up by the attempt, whether or not a file comes of it.
    EXPECT_EQ(SharedState().CaptureCount, 1);
    EXPECT_EQ(host.windowCaption, QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));
    // The message comes while the caption still says what is going on.
    EXPECT_LT(host.log.indexOf(QStringLiteral("failed")), host.log.indexOf(QStringLiteral("sound")));
}

TEST_F(CapturePipelineTest, FolderThatCannotBeMadeShowsAsAFailedSave)
{
    // A plain file stands where the folder's parent should be.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Here mkdir cannot succeed, whoever runs the test: permissions would not stop root, but a
    // plain file as parent does.
    SharedState().CapturesFolder = dir.path() + QStringLiteral("/file/capturas/");
    pipeline.run();
    ASSERT_EQ(host.failures.size(), 1);
    EXPECT_EQ(host.failures[0].kind, TCaptureFailure::Kind::SaveFailed);
    // Making the folder throws nothing of its own. The attempt to write there fails, and the
    // report names the folder the user knows.
    EXPECT_TRUE(host.failures[0].folder.endsWith(QStringLiteral("/file/capturas/")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
}

TEST_F(CapturePipelineTest, AChosenFolderIsMadeOneLevelOnly)
{
    SharedState().CapturesFolder = dir.path() + QStringLiteral("/missing/capturas/");
    pipeline.run();
    ASSERT_EQ(host.failures.size(), 1);
    EXPECT_EQ(host.failures[0].kind, TCaptureFailure::Kind::SaveFailed);
    EXPECT_EQ(host.failures[0].folder, SharedState().CapturesFolder);
    // Neither level was made. A mistyped or unmounted folder must not be recreated as an empty
    // tree.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
}

TEST_F(CapturePipelineTest, ClipboardCaptureConfirmsAndPointsTheLabelAtTheFolder)
{
    host.format = OutputFormat::Clipboard;
    pipeline.run();
    EXPECT_EQ(writer.clipboardCopies, 1);
    EXPECT_TRUE(writer.paths.isEmpty());
    // There is no file to point at, so the label gets the captures folder in place of a path.
    EXPECT_EQ(host.lastPath, folder);
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Captura realizada"));
    EXPECT_EQ(host.messages[0].text, QStringLiteral("La imagen fue copiada al portapapeles."));
    // The confirmation comes after all the other steps, so the caption and the window are back in
    // order while it is shown.
    EXPECT_EQ(host.log.last(), QStringLiteral("message Captura realizada"));
}

TEST_F(CapturePipelineTest, ActiveWindowGuardChangesNothing)
{
    host.mode = CaptureMode::ActiveWindow;
    // Our own window is the active one, so there is no other window for this mode to capture.
    host.active = true;
    // Copied beforehand, because the caption field changes as soon as the pipeline sets another
    // one.
    const QString caption = host.windowCaption;
    pipeline.run();

    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(host.messages[0].text, QString::fromUtf8(kActiveWindowGuardText));
    // The message is the whole log: the guard acts before the last-capture button is enabled, the
    // caption changed or anything grabbed.
    EXPECT_EQ(host.log, QStringList{QStringLiteral("message Error")});
    EXPECT_EQ(SharedState().CaptureCount, 0);
    EXPECT_EQ(host.windowCaption, caption);
    EXPECT_TRUE(writer.paths.isEmpty());
    // The captures folder is made later than the guard, so a refused request leaves the disk as it
    // was.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CapturePipelineTest, HiddenModesGrabAfterTheWaitAndShowTheWindowAgain)
{
    struct Case {
        CaptureMode mode;
        QRect expected;
    };
    // The two rectangles differ in place and size, so a mode that took the other's area would
    // fail.
    const Case cases[] = {
        {CaptureMode::FullScreen, host.primary},
        {CaptureMode::ActiveWindow, host.foreground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        host.log.clear();
        host.grabs.clear();
        host.mode = c.mode;
        pipeline.run();
        ASSERT_EQ(host.grabs.size(), 1);
        EXPECT_EQ(host.grabs[0], c.expected);
        const qsizetype wait = host.log.indexOf(QStringLiteral("hide+wait"));
        // Matches whole entries, so a grab made with the window still visible, logged as plain
        // "grab", is not found here.
        const qsizetype grab = host.log.indexOf(QStringLiteral("grab hidden"));
        const qsizetype show = host.log.indexOf(QStringLiteral("show"));
        // indexOf gives -1 for a missing entry. Once the wait is known to be there, the two
        // comparisons below also prove that the grab and the showing took place.
        EXPECT_GE(wait, 0);
        EXPECT_GT(grab, wait);
        EXPECT_GT(show, grab);
        EXPECT_FALSE(host.hidden);
    }
}

TEST_F(CapturePipelineTest, NoSecondRequestStartsDuringTheWait)
{
    host.mode = CaptureMode::FullScreen;
    int nested = 0;
    host.duringWait = [&] {
        ++nested;
        EXPECT_TRUE(pipeline.waitingForRepaint());
        // Has to return at once without hiding again. Otherwise it would reach hideAndWait and
        // this function once more, and go on nesting.
        pipeline.run(); // the hot key pressed again while the window is hidden
    };
    pipeline.run();
    EXPECT_EQ(nested, 1);
    // The second request is dropped, not kept for later: there is one grab and the count rises by
    // one.
    EXPECT_EQ(host.grabs.size(), 1);
    EXPECT_EQ(SharedState().CaptureCount, 1);
    EXPECT_FALSE(pipeline.waitingForRepaint());
    // The next request runs normally.
    host.duringWait = nullptr;
    pipeline.run();
    EXPECT_EQ(SharedState().CaptureCount, 2);
}

// A desktop that answers later (a portal asking the user) is waited for in
// the event loop; the hot key pressed again meanwhile starts nothing.
TEST_F(CapturePipelineTest, ARequestWhileTheDesktopIsStillAnsweringIsDropped)
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so all
    // three variables are declared before it.
    int argc = 1;
    char name[] = "capture_pipeline_test";
    char* argv[] = {name, nullptr};
    // Local to this test. Its destructor takes the instance away again, and the test without an
    // event loop relies on finding none.
    QCoreApplication app(argc, argv);
    desktop.answerLater = true;
    int nested = 0;
    // Runs from the timer, inside the pipeline's own wait, just before the desktop's answer is
    // delivered.
    desktop.meanwhile = [&] {
        ++nested;
        EXPECT_TRUE(pipeline.waitingForRepaint());
        // Must return without asking the desktop again, as the first answer is still due.
        pipeline.run();
    };
    pipeline.run();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(host.grabs.size(), 1);
    EXPECT_EQ(SharedState().CaptureCount, 1);
    // One path in the list also shows that the late picture was saved by the request that asked
    // for it.
    EXPECT_EQ(names(), QStringList{QStringLiteral("X.jpg")});
    EXPECT_FALSE(pipeline.waitingForRepaint());
}

// Without an event loop, only a desktop that answers at once can be waited
// for: a late one is a failure, never a wait that does not end.
TEST_F(CapturePipelineTest, ALateDesktopWithoutAnEventLoopIsAFailure)
{
    // With no application object the fake puts the callback aside, so run() returning at all is
    // half of what is tested.
    desktop.answerLater = true;
    pipeline.run();
    ASSERT_EQ(host.failures.size(), 1);
    // The same kind as a refusal, so the host needs no special case for a desktop that stays
    // silent.
    EXPECT_EQ(host.failures[0].kind, TCaptureFailure::Kind::Desktop);
    EXPECT_TRUE(writer.paths.isEmpty());
}

// A desktop that delivers nothing never leaves a file or a success behind,
// whatever the mode and the format: the window comes back and the failure
// reaches the host as its kind.
TEST_F(CapturePipelineTest, NothingDeliveredEndsWithTheFailureAndNoFile)
{
    // One way for a capture to come to nothing, with the failure the host should be told about. An
    // empty detail means the text is not compared.
    struct Case {
        const char* what;
        CaptureMode mode;
        OutputFormat format;
        std::function<Bitmap(const QRect&)> grabber; // null: the desktop's own grab
        bool tellsForeground;
        TCaptureFailure::Kind kind;
        DesktopFailure desktopFailure;
        QString detail;
        bool screenKnown = true; // false: the desktop reads any area but cannot tell where its screen is
    };
    // Makes a grabber that throws the given failure with a fixed text, which should arrive
    // unchanged as the failure's detail.
    const auto refusing = [](DesktopFailure f) {
        return [f](const QRect&) -> Bitmap { throw DesktopError(f, "refused here"); };
    };
    // The refusals are spread over different modes and formats, files and clipboard alike. Two
    // rows have no grabber, because the pipeline should stop before the grab: one lacks a
    // foreground window, the other a known screen. The last row throws something other than a
    // DesktopError, which has to end as Kind::Other with the exception's own text.
    const Case cases[] = {
        {"Wayland, hole", CaptureMode::Frame, OutputFormat::Png, refusing(DesktopFailure::WaylandDesktop), true,
            TCaptureFailure::Kind::Desktop, DesktopFailure::WaylandDesktop, QStringLiteral("refused here")},
        {"Wayland, clipboard", CaptureMode::FullScreen, OutputFormat::Clipboard,
            refusing(DesktopFailure::WaylandDesktop), true, TCaptureFailure::Kind::Desktop,
            DesktopFailure::WaylandDesktop, QStringLiteral("refused here")},
        {"server refused", CaptureMode::FullScreen, OutputFormat::Gif, refusing(DesktopFailure::Refused), true,
            TCaptureFailure::Kind::Desktop, DesktopFailure::Refused, QStringLiteral("refused here")},
        {"no foreground window", CaptureMode::ActiveWindow, OutputFormat::Jpg, nullptr, false,
            TCaptureFailure::Kind::Desktop, DesktopFailure::NoActiveWindow, {}},
        {"screen's place unknown", CaptureMode::FullScreen, OutputFormat::Png, nullptr, true,
            TCaptureFailure::Kind::Desktop, DesktopFailure::NotOffered, {}, false},
        {"another error", CaptureMode::FullScreen, OutputFormat::Bmp,
            [](const QRect&) -> Bitmap { throw OutOfResourcesError(); }, true, TCaptureFailure::Kind::Other, {},
            QStringLiteral("Out of system resources")},
    };
    // Kept because the loop overwrites the host's rectangles, and the rows after an unknown screen
    // need the real ones back.
    const QRect screen = host.screen;
    const QRect primary = host.primary;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        // An empty rectangle is how the desktop says it does not know where its screen is.
        host.screen = c.screenKnown ? screen : QRect();
        host.primary = c.screenKnown ? primary : QRect();
        host.log.clear();
        host.failures.clear();
        // Set again for each case, so a path changed by one row cannot hide behind the next.
        host.lastPath = QStringLiteral("previous.jpg");
        host.mode = c.mode;
        host.format = c.format;
        host.tellsForeground = c.tellsForeground;
        // A row without a grabber keeps the one the host already has. After the refusing rows a
        // grab would report Refused, so NoActiveWindow and NotOffered can only come from the
        // pipeline stopping earlier.
        if (c.grabber)
            host.grabber = c.grabber;
        pipeline.run();
        // The window is shown again even when the grab threw while it was hidden.
        EXPECT_FALSE(host.hidden);
        EXPECT_EQ(host.windowCaption, QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));
        ASSERT_EQ(host.failures.size(), 1);
        EXPECT_EQ(host.failures[0].kind, c.kind);
        // The desktop reason has a meaning for this kind alone, so it is not compared for
        // Kind::Other.
        if (c.kind == TCaptureFailure::Kind::Desktop) {
            EXPECT_EQ(host.failures[0].desktop, c.desktopFailure);
        }
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(host.failures[0].detail, c.detail);
        }
        EXPECT_TRUE(host.messages.isEmpty());
        // No picture was taken, so no camera sound, unlike a save that failed.
        EXPECT_FALSE(host.log.contains(QStringLiteral("sound")));
        EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
        EXPECT_EQ(host.lastPath, QStringLiteral("previous.jpg"));
        EXPECT_TRUE(writer.paths.isEmpty());
        EXPECT_EQ(writer.clipboardCopies, 0);
        // Holds whether the folder was made and left empty or not made at all.
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
}

TEST_F(CapturePipelineTest, FullScreenTakesThePrimaryMonitorOrEveryMonitorAsTheHostSays)
{
    host.mode = CaptureMode::FullScreen;
    // Both answers run on one host, so the second pass also shows that the choice is asked for at
    // each capture and not remembered.
    for (const bool primaryOnly : {true, false}) {
        host.grabs.clear();
        host.primaryOnly = primaryOnly;
        pipeline.run();
        ASSERT_EQ(host.grabs.size(), 1);
        EXPECT_EQ(host.grabs[0], primaryOnly ? host.primary : host.screen);
    }
}

// With our own window in front, the name gets its caption as it is now, which
// the desktop may not have heard of yet.
TEST_F(CapturePipelineTest, OurWindowInFrontNamesTheCaptureWithItsCaptionNow)
{
    host.pattern = QStringLiteral("%titulo");
    host.foregroundTitle = QStringLiteral("stale");
    // The same id on both sides is how the pipeline recognises our window as the one in front.
    host.foregroundId = host.ownWindow;
    pipeline.run();
    // The caption has already changed to "Capturando..." when the name is made. Its three dots and
    // the one of ".jpg" give four in a row.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Capturando....jpg")});
}

TEST_F(CapturePipelineTest, SoundAndDialogFollowTheirSwitches)
{
    host.sound = false;
    host.dialogWanted = false;
    pipeline.run();
    EXPECT_FALSE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    // Switching the dialog off hides the announcement alone: the file is saved and its path is
    // still handed over.
    EXPECT_EQ(host.lastPath, folder + QStringLiteral("X.jpg"));
}

TEST_F(CapturePipelineTest, HoleWithNoWidthGivesAnEmptyCapture)
{
    // A window dragged very small can give a hole of negative width.
    host.hole = QRect(QPoint(104, 159), QSize(-3, 250));
    pipeline.run();
    ASSERT_EQ(host.grabs.size(), 1);
    // The width is raised to 0 before the grab, while the height of 250 is kept.
    EXPECT_EQ(host.grabs[0].width(), 0);
    // The capture is not given up: the empty picture still reaches the writer.
    EXPECT_EQ(writer.lastSize, QSize(0, 250));
}

// 99 UTF-16 units of CJK text are 297 bytes, past the 255 a name may have:
// the title gives way, a whole character at a time, to the suffix as well.
TEST_F(CapturePipelineTest, LongTitlesAreCutToTheNameLengthLimit)
{
    const QString camera = QString::fromUtf8("\xF0\x9F\x93\xB7"); // 4 bytes, two UTF-16 units
    struct Case {
        const char* what;
        QString pattern;
        QString title;
        QStringList expected; // without ".jpg"
    };
    // ".jpg" leaves 251 of the 255 bytes. At 3 bytes a character that is 83, then 82 with " [2]"
    // (247 left) and 81 with " [2] [3]" (243 left). In the second row one space stands between two
    // copies, so each camera kept costs 8 bytes: 250 gives 31, and both 246 and 242 give 30.
    const Case cases[] = {
        {"CJK", QStringLiteral("%titulo"), QString(99, QChar(0x6F22)),
            {QString(83, QChar(0x6F22)), QString(82, QChar(0x6F22)) + QStringLiteral(" [2]"),
                QString(81, QChar(0x6F22)) + QStringLiteral(" [2] [3]")}},
        {"surrogate pairs, twice", QStringLiteral("%titulo %titulo"), camera.repeated(49) + QLatin1Char('x'),
            {camera.repeated(31) + QLatin1Char(' ') + camera.repeated(31),
                camera.repeated(30) + QLatin1Char(' ') + camera.repeated(30) + QStringLiteral(" [2]"),
                camera.repeated(30) + QLatin1Char(' ') + camera.repeated(30) + QStringLiteral(" [2] [3]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshFolder();
        // Cleared because the paths are compared by index below, starting from this case's first
        // capture.
        writer.paths.clear();
        host.failures.clear();
        host.pattern = c.pattern;
        host.foregroundTitle = c.title;
        // The same title each time, so each capture finds the earlier names taken and needs one
        // suffix more.
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            pipeline.run();
        EXPECT_TRUE(host.failures.isEmpty());
        // Fatal on a mismatch, since the loop below indexes the paths by the expected count.
        ASSERT_EQ(writer.paths.size(), c.expected.size());
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(writer.paths[i].toStdString(), (folder + c.expected[i] + QStringLiteral(".jpg")).toStdString());
            EXPECT_TRUE(QFileInfo(writer.paths[i]).isFile());
            EXPECT_LE(QFile::encodeName(c.expected[i] + QStringLiteral(".jpg")).size(), 255);
        }
    }
}

TEST_F(CapturePipelineTest, PatternTooLongEvenWithoutTheTitleSaysSo)
{
    // The first pattern has no title to shorten. The second is over by a single byte once its
    // title is gone, 252 and 4 making 256.
    const QString patterns[] = {
        QString(300, QLatin1Char('a')),
        QStringLiteral("%titulo") + QString(252, QLatin1Char('a')), // 256 bytes with ".jpg" and no title
    };
    for (const QString& pattern : patterns) {
        freshFolder();
        host.failures.clear();
        host.log.clear();
        host.lastPath = QStringLiteral("previous.jpg");
        host.pattern = pattern;
        pipeline.run();
        ASSERT_EQ(host.failures.size(), 1);
        // A kind of its own, so the user can be told to change the pattern instead of looking at
        // the folder.
        EXPECT_EQ(host.failures[0].kind, TCaptureFailure::Kind::NameTooLong);
        // The name is refused before the writer is called, so nothing is tried on disk.
        EXPECT_TRUE(writer.paths.isEmpty());
        EXPECT_EQ(host.lastPath, QStringLiteral("previous.jpg"));
        // The picture had already been taken when the name turned out too long.
        EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
        EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    }
}

// The real writers, with another program that saves a file under the
// capture's name between the pipeline's look and the write.
class RacingWriter : public ICaptureWriter {
public:
    // Arms the intruder for the next write and no further one.
    bool race = false; // once
    QStringList paths;

    void writeJpeg(const Bitmap& b, int quality, const QString& path) override
    {
        before(path);
        real_.writeJpeg(b, quality, path);
    }
    void writeGif(Bitmap& b, int paletteIndex, const QString& path) override
    {
        before(path);
        real_.writeGif(b, paletteIndex, path);
    }
    void writeBmp(Bitmap& b, const QString& path) override
    {
        before(path);
        real_.writeBmp(b, path);
    }
    void writePng(const Bitmap& b, const QString& path) override
    {
        before(path);
        real_.writePng(b, path);
    }
    void copyToClipboard(const Bitmap&) override {}

private:
    // Runs ahead of each real write, at a moment when the pipeline has already judged the path to
    // be free.
    void before(const QString& path)
    {
        paths << path;
        if (!race)
            return;
        // Cleared before the file is planted. If it stayed set, the intruder would take each
        // following name as well and no capture could succeed.
        race = false;
        // Plants the file at the very path about to be written. The real writer then has to refuse
        // it, and the pipeline has to answer with the next name.
        lv::test::WriteFile(path, "other");
    }

    TCaptureFileWriter real_;
};

// A capture never writes over a file nor through a link, whatever its name
// says and whatever comes to the folder meanwhile: it takes the next name.
TEST_F(CapturePipelineTest, CaptureNeverReplacesOrFollowsWhatIsThere)
{
    // Ways for a path to be something other than the free name it seems: cut short by a NUL, taken
    // after the look, or a link that leads elsewhere.
    enum class Hostile { NulInTitle, FileAppearsMeanwhile, DanglingLink };
    struct Case {
        const char* what;
        Hostile hostile;
        QString expectedName; // without the extension
    };
    const Case cases[] = {
        // Ended at the NUL, the name would be notes.txt, a file of the user's.
        {"NUL in the title", Hostile::NulInTitle, QStringLiteral("notes.txt zzz")},
        {"a file appears after the look", Hostile::FileAppearsMeanwhile, QStringLiteral("X [2]")},
        {"a link to nowhere has the name", Hostile::DanglingLink, QStringLiteral("X [2]")},
    };
    const OutputFormat formats[] = {OutputFormat::Jpg, OutputFormat::Gif, OutputFormat::Bmp, OutputFormat::Png};
    // The real encoders run here, once for each of three cases in four formats, so the picture is
    // kept tiny.
    host.hole = QRect(0, 0, 5, 3);
    for (const Case& c : cases) {
        for (const OutputFormat format : formats) {
            const QString extension = ExtensionFor(format);
            SCOPED_TRACE(std::string(c.what) + " " + extension.toStdString());
            freshFolder();
            // Made beforehand, because the cases put files and links into it before the capture
            // runs.
            ASSERT_TRUE(QDir().mkpath(folder));
            host.messages.clear();
            host.format = format;
            host.pattern = QStringLiteral("X");
            RacingWriter racing;
            // The fixture's pipeline is bound to the fake writer, so each round gets one of its
            // own on the racing writer.
            TCapturePipeline real(host, desktop, racing);
            // Stays empty in the link case, where there is no file to protect and the link's
            // target is checked instead.
            QString guarded; // another program's file, which must keep its "other"
            // The target of the link. It is not created here, so its existence afterwards would
            // mean the picture was written through the link.
            const QString elsewhere = dir.path() + QStringLiteral("/elsewhere") + extension;
            switch (c.hostile) {
            case Hostile::NulInTitle:
                host.pattern = QStringLiteral("%titulo");
                // The length of 13 is given because reading would otherwise end at the NUL: 9
                // bytes for notes.txt, the NUL itself and 3 for zzz. In the file name the NUL
                // becomes a space.
                host.foregroundTitle = QString::fromUtf8("notes.txt\0zzz", 13);
                // Without the extension, because a path cut at the NUL would lose ".jpg" along
                // with "zzz".
                guarded = folder + QStringLiteral("notes.txt");
                lv::test::WriteFile(guarded, "other");
                break;
            case Hostile::FileAppearsMeanwhile:
                racing.race = true;
                guarded = folder + QStringLiteral("X") + extension;
                break;
            case Hostile::DanglingLink:
                // QFileInfo::exists follows links and answers false for this one, so a plain
                // existence check would take the name for free. The capture has to move on to "X
                // [2]" all the same.
                ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("X") + extension));
                break;
            }

            real.run();

            EXPECT_TRUE(host.failures.isEmpty());
            const QString saved = folder + c.expectedName + extension;
            // The host must be told the name that was used in the end, not the first one tried.
            EXPECT_EQ(host.lastPath.toStdString(), saved.toStdString());
            EXPECT_GT(QFileInfo(saved).size(), 0) << "the picture is in the new file";
            if (!guarded.isEmpty()) {
                // Comparing the content, not just the existence, catches a file that was emptied
                // or overwritten.
                EXPECT_EQ(lv::test::ReadFile(guarded), QByteArray("other"));
            }
            EXPECT_FALSE(QFileInfo::exists(elsewhere)) << "written through the link";
        }
    }
}

} // namespace
} // namespace lv
