// The capture request with a fake window, desktop and writers: the order of
// its steps, the names it picks and every way it ends.
#include "capture/CapturePipeline.h"
#include "capture/SharedState.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace lv {
namespace {

struct Message {
    MessageIcon icon;
    QString title;
    QString text;
};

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
    QString windowCaption = QStringLiteral("Lentevisor - por Quirovan (350px por 250px)");
    QString foregroundTitle = QStringLiteral("Editor");
    QRect hole{100, 159, 350, 250};
    QRect foreground{10, 20, 30, 40};
    QRect screen{0, 0, 1280, 1024};
    std::function<void()> duringWait;
    std::function<Bitmap(const QRect&)> grabber = [](const QRect& r) {
        return Bitmap(r.width(), r.height(), PixelFormat::Bits32, true);
    };

    QStringList log;
    QList<Message> messages;
    QList<QRect> grabs;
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
        windowCaption = c;
        log << QStringLiteral("caption ") + c;
    }
    void bringToFront() override { log << QStringLiteral("front"); }
    QRect holeOnScreen() const override { return hole; }
    void hideAndWait() override
    {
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
    QString foregroundWindowTitle() override
    {
        log << QStringLiteral("title");
        return foregroundTitle;
    }
    QRect foregroundWindowRect() override { return foreground; }
    QRect screenRect() override { return screen; }
    Bitmap grab(const QRect& r) override
    {
        log << QStringLiteral("grab") + (hidden ? QStringLiteral(" hidden") : QString());
        grabs << r;
        return grabber(r);
    }
    void playCameraSound() override { log << QStringLiteral("sound"); }
    void showMessage(MessageIcon icon, const QString& title, const QString& text) override
    {
        log << QStringLiteral("message ") + title;
        messages << Message{icon, title, text};
    }
    void setLastCapturePath(const QString& path) override
    {
        lastPath = path;
        log << QStringLiteral("path");
    }
    void showSavedDialog() override { log << QStringLiteral("dialog"); }
};

// Writes an empty file where a real writer would write the picture, or fails.
class FakeWriter : public ICaptureWriter {
public:
    bool fail = false;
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
    void copyToClipboard(const Bitmap& b) override
    {
        lastSize = QSize(b.width(), b.height());
        ++clipboardCopies;
    }

private:
    void write(const Bitmap& b, const QString& path)
    {
        paths << path;
        lastSize = QSize(b.width(), b.height());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw StreamError("Cannot create file");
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
        SharedState() = TSharedState{};
        SharedState().CapturesFolder = folder;
    }

    QStringList names() const
    {
        QStringList out;
        for (const QString& p : writer.paths)
            out << QFileInfo(p).fileName();
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    FakeHost host;
    FakeWriter writer;
    TCapturePipeline pipeline{host, writer};
};

TEST_F(CapturePipelineTest, FrameCaptureRunsItsStepsInOrder)
{
    host.quality = 37;
    pipeline.run();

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
    const Case cases[] = {
        {"X", {"X.jpg", "X [2].jpg", "X [2] [3].jpg", "X [2] [3] [4].jpg"}},
        {"", {".jpg", " [2].jpg", " [2] [3].jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        SetUp();
        writer.paths.clear();
        host.pattern = QString::fromUtf8(c.pattern);
        for (qsizetype i = 0; i < c.expected.size(); ++i)
            pipeline.run();
        EXPECT_EQ(names(), c.expected);
        for (const QString& p : writer.paths)
            EXPECT_TRUE(p.startsWith(folder)) << p.toStdString();
    }
}

TEST_F(CapturePipelineTest, ExtensionFollowsTheFormatAndADirectoryIsNoTakenName)
{
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("X.gif")));
    host.format = OutputFormat::Gif;
    host.palette = 3;
    pipeline.run();
    host.format = OutputFormat::Bmp;
    pipeline.run();
    // X.gif is a directory: the writer is asked for it and fails there.
    EXPECT_EQ(names(), (QStringList{"X.gif", "X.bmp"}));
    EXPECT_EQ(writer.lastPalette, 3);
}

TEST_F(CapturePipelineTest, NameComesFromThePatternWithTheForegroundTitleAndCount)
{
    host.pattern = QStringLiteral("%titulo - %n");
    host.foregroundTitle = QStringLiteral("C:\\Docs\\a.txt - Editor");
    SharedState().CaptureCount = 3;
    pipeline.run();
    EXPECT_EQ(names(), QStringList{QStringLiteral("C  Docs a.txt - Editor - 4.jpg")});
}

TEST_F(CapturePipelineTest, MissingFolderIsCreatedAndGetsItsSlash)
{
    QString bare = folder;
    bare.chop(1);
    SharedState().CapturesFolder = bare;
    pipeline.run();
    EXPECT_EQ(SharedState().CapturesFolder, folder);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("X.jpg")).isFile());
}

TEST_F(CapturePipelineTest, FailedSaveReportsTheFolderAndStillPlaysTheSound)
{
    host.lastPath = QStringLiteral("previous.jpg");
    writer.fail = true;
    pipeline.run();

    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(host.messages[0].text, QString::fromUtf8(kSaveFailedText) + folder);
    EXPECT_TRUE(host.messages[0].text.endsWith(QStringLiteral("\r\n") + folder));
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    EXPECT_EQ(host.lastPath, QStringLiteral("previous.jpg"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("enable last")));
    EXPECT_EQ(SharedState().CaptureCount, 1);
    EXPECT_EQ(host.windowCaption, QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));
    // The message comes while the caption still says what is going on.
    EXPECT_LT(host.log.indexOf(QStringLiteral("message Error")), host.log.indexOf(QStringLiteral("sound")));
}

TEST_F(CapturePipelineTest, FolderThatCannotBeMadeShowsAsAFailedSave)
{
    // A plain file stands where the folder's parent should be.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SharedState().CapturesFolder = dir.path() + QStringLiteral("/file/capturas/");
    pipeline.run();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].text.endsWith(QStringLiteral("/file/capturas/")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
}

TEST_F(CapturePipelineTest, AChosenFolderIsMadeOneLevelOnly)
{
    SharedState().CapturesFolder = dir.path() + QStringLiteral("/missing/capturas/");
    pipeline.run();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text, QString::fromUtf8(kSaveFailedText) + SharedState().CapturesFolder);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
}

TEST_F(CapturePipelineTest, ClipboardCaptureConfirmsAndPointsTheLabelAtTheFolder)
{
    host.format = OutputFormat::Clipboard;
    pipeline.run();
    EXPECT_EQ(writer.clipboardCopies, 1);
    EXPECT_TRUE(writer.paths.isEmpty());
    EXPECT_EQ(host.lastPath, folder);
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("sound")));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Captura realizada"));
    EXPECT_EQ(host.messages[0].text, QStringLiteral("La imagen fue copiada al portapapeles."));
    EXPECT_EQ(host.log.last(), QStringLiteral("message Captura realizada"));
}

TEST_F(CapturePipelineTest, ActiveWindowGuardChangesNothing)
{
    host.mode = CaptureMode::ActiveWindow;
    host.active = true;
    const QString caption = host.windowCaption;
    pipeline.run();

    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(host.messages[0].text, QString::fromUtf8(kActiveWindowGuardText));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("message Error")});
    EXPECT_EQ(SharedState().CaptureCount, 0);
    EXPECT_EQ(host.windowCaption, caption);
    EXPECT_TRUE(writer.paths.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(CapturePipelineTest, HiddenModesGrabAfterTheWaitAndShowTheWindowAgain)
{
    struct Case {
        CaptureMode mode;
        QRect expected;
    };
    const Case cases[] = {
        {CaptureMode::FullScreen, host.screen},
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
        const qsizetype grab = host.log.indexOf(QStringLiteral("grab hidden"));
        const qsizetype show = host.log.indexOf(QStringLiteral("show"));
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
        pipeline.run(); // the hot key pressed again while the window is hidden
    };
    pipeline.run();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(host.grabs.size(), 1);
    EXPECT_EQ(SharedState().CaptureCount, 1);
    EXPECT_FALSE(pipeline.waitingForRepaint());
    // The next request runs normally.
    host.duringWait = nullptr;
    pipeline.run();
    EXPECT_EQ(SharedState().CaptureCount, 2);
}

TEST_F(CapturePipelineTest, FailedGrabRestoresTheWindowAndSaysWhy)
{
    host.mode = CaptureMode::FullScreen;
    host.grabber = [](const QRect&) -> Bitmap { throw OutOfResourcesError(); };
    pipeline.run();
    EXPECT_FALSE(host.hidden);
    EXPECT_EQ(host.windowCaption, QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text, QStringLiteral("Out of system resources"));
    EXPECT_FALSE(host.log.contains(QStringLiteral("sound")));
    EXPECT_TRUE(writer.paths.isEmpty());
}

TEST_F(CapturePipelineTest, SoundAndDialogFollowTheirSwitches)
{
    host.sound = false;
    host.dialogWanted = false;
    pipeline.run();
    EXPECT_FALSE(host.log.contains(QStringLiteral("sound")));
    EXPECT_FALSE(host.log.contains(QStringLiteral("dialog")));
    EXPECT_EQ(host.lastPath, folder + QStringLiteral("X.jpg"));
}

TEST_F(CapturePipelineTest, HoleWithNoWidthGivesAnEmptyCapture)
{
    host.hole = QRect(QPoint(104, 159), QSize(-3, 250));
    pipeline.run();
    ASSERT_EQ(host.grabs.size(), 1);
    EXPECT_EQ(host.grabs[0].width(), 0);
    EXPECT_EQ(writer.lastSize, QSize(0, 250));
}

} // namespace
} // namespace lv
