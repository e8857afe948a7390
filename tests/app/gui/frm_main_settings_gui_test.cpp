// The window with a given settings file: what the first activation applies,
// what closing writes, the quick help of a first run, and dragging the window
// by its caption bar and border where no window manager does it.
#include "app/AppWindows.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SharedState.h"
#include "dialogs/FrmCapGuar.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/widgets/MessageBoxes.h"
#include "support/x11/OtherClient.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace lv {
namespace {

using test::MessageBoxAnswerer;
using test::Settle;
using test::WaitUntil;
using test::Xdotool;

const QString kGeneral = QStringLiteral("General");

QString unusableWarning(const QString& setting, const QString& instead)
{
    return QStringLiteral("Hot-key no activada|No se pudo registrar la hot-key %1 del archivo de configuración porque "
                          "no es una tecla que se pueda usar (no existe, o el sistema la reserva, como CTRL+ALT+F1 a "
                          "F12 para cambiar de consola). Se usa %2 en su lugar.")
        .arg(setting, instead);
}

class FrmMainSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = SettingsFilePath();
        QFile::remove(ini);
    }

    void TearDown() override
    {
        windows.reset();
        QFile::remove(ini);
    }

    void writeSettings(const std::map<QString, QString>& values)
    {
        for (const auto& [key, value] : values)
            ASSERT_TRUE(WritePrivateProfileString(kGeneral, key, value, ini));
    }

    QString stored(const char* key) const
    {
        return GetPrivateProfileString(kGeneral, QLatin1String(key), QStringLiteral("(missing)"), ini);
    }

    // Creates the windows and waits for the first activation.
    void start()
    {
        windows = std::make_unique<TAppWindows>();
        w = &windows->FrmMain;
        w->move(200, 150);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(WaitUntil([this] { return w->isActiveWindow(); }));
        Settle();
    }

    QString ini;
    std::unique_ptr<TAppWindows> windows;
    TFrmMain* w = nullptr;
};

TEST_F(FrmMainSettingsTest, FirstActivationAppliesTheFile)
{
    writeSettings({{"top", "0x64"}, {"left", "200"}, {"width", "400"}, {"height", "300"}, {"FirstRun", "0"},
        {"carpetaCapturas", "/tmp/lv-capturas-elegidas/"}, {"CheckNoMostrarMsgGuardada", "1"},
        {"UltimoFormato", "BMP"}});
    start();
    EXPECT_EQ(w->geometry(), QRect(200, 100, 400, 300));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan (392px por 237px)"));
    EXPECT_EQ(SharedState().CapturesFolder, QStringLiteral("/tmp/lv-capturas-elegidas/"));
    EXPECT_FALSE(SharedState().FirstRunFlag);
    EXPECT_FALSE(w->MostrarGuardarMsg->isChecked());
    EXPECT_TRUE(windows->Dialogs.FrmCapGuar->CheckNoMostrarMsgGuardada->isChecked());
    EXPECT_EQ(w->outputFormat(), OutputFormat::Bmp);

    // Later activations leave the window as it is.
    w->resize(250, 200);
    w->activateWindow();
    Settle();
    EXPECT_EQ(w->size(), QSize(250, 200));
}

TEST_F(FrmMainSettingsTest, UnusableValuesFallBackAndTheWindowStaysReachable)
{
    writeSettings({{"top", "5000"}, {"left", "9000"}, {"width", "ancho"}, {"FirstRun", "0"},
        {"UltimoFormato", "gif"}});
    start();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(w->pos(), QPoint(screen.width() / 2, screen.height() / 2));
    EXPECT_EQ(w->size(), QSize(358, 313));
    EXPECT_EQ(w->outputFormat(), OutputFormat::Jpg);
    EXPECT_TRUE(w->MostrarGuardarMsg->isChecked());
}

// A place above or left of the screen (a monitor there that is gone) would
// leave the caption bar and the toolbar out of reach: the whole window comes
// back onto the screen, its size kept. A window that only reaches past the
// right or bottom edge stays where it was put.
TEST_F(FrmMainSettingsTest, AWindowAboveOrLeftOfTheScreenComesBackWhole)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::string nearRight = std::to_string(screen.left() + screen.width() - 100);
    struct Case {
        const char* top;
        const char* left;
        QPoint expected;
    };
    const Case cases[] = {
        {"-500", "100", {100, screen.top()}},
        {"80", "-300", {screen.left(), 80}},
        {"-20", "-5000", {screen.left(), screen.top()}},
        // Right of the screen: to its middle first, as ever; then down from above it.
        {"-500", "9000", {screen.left() + screen.width() / 2, screen.top()}},
        {"50", nearRight.c_str(), {screen.left() + screen.width() - 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("top=") + c.top + " left=" + c.left);
        writeSettings({{"top", c.top}, {"left", c.left}, {"width", "400"}, {"height", "300"}, {"FirstRun", "0"}});
        start();
        EXPECT_EQ(w->size(), QSize(400, 300));
        EXPECT_EQ(w->pos(), c.expected);
        windows.reset();
        QFile::remove(ini);
    }
}

TEST_F(FrmMainSettingsTest, ClosingWritesTheFile)
{
    writeSettings({{"FirstRun", "0"}, {"UltimoFormato", "JPG"}, {"unrelated", "kept"}});
    start();
    w->setGeometry(100, 200, 400, 300);
    w->Copiaralportapapeles1->trigger();
    w->MostrarGuardarMsg->trigger();
    w->close();
    EXPECT_EQ(stored("top"), QStringLiteral("200"));
    EXPECT_EQ(stored("left"), QStringLiteral("100"));
    EXPECT_EQ(stored("width"), QStringLiteral("400"));
    EXPECT_EQ(stored("height"), QStringLiteral("300"));
    EXPECT_EQ(stored("CheckNoMostrarMsgGuardada"), QStringLiteral("1"));
    EXPECT_EQ(stored("FirstRun"), QStringLiteral("0"));
    EXPECT_EQ(stored("UltimoFormato"), QStringLiteral("CLI"));
    EXPECT_EQ(stored("unrelated"), QStringLiteral("kept"));
}

// Every format item survives a restart under its own name in the file.
TEST_F(FrmMainSettingsTest, EveryFormatRoundTripsThroughTheFile)
{
    const std::tuple<QAction* TFrmMain::*, OutputFormat, const char*> formats[] = {
        {&TFrmMain::JPGFoto1, OutputFormat::Jpg, "JPG"},
        {&TFrmMain::GIFImagen1, OutputFormat::Gif, "GIF"},
        {&TFrmMain::BMP1, OutputFormat::Bmp, "BMP"},
        {&TFrmMain::PNGsinprdida1, OutputFormat::Png, "PNG"},
        {&TFrmMain::Copiaralportapapeles1, OutputFormat::Clipboard, "CLI"},
    };
    for (const auto& [item, format, storedAs] : formats) {
        SCOPED_TRACE(storedAs);
        windows.reset();
        // Another format in the file first: the item chosen in the session is written.
        writeSettings({{"FirstRun", "0"}, {"UltimoFormato", format == OutputFormat::Gif ? "BMP" : "GIF"}});
        start();
        (w->*item)->trigger();
        w->close();
        EXPECT_EQ(stored("UltimoFormato"), QLatin1String(storedAs));

        windows.reset();
        start();
        EXPECT_EQ(w->outputFormat(), format);
        EXPECT_TRUE((w->*item)->isChecked());
    }
}

// The wait before a capture survives a restart as its seconds; a value the
// menu does not offer leaves none.
TEST_F(FrmMainSettingsTest, CaptureDelayRoundTripsThroughTheFile)
{
    const std::tuple<QAction* TFrmMain::*, int, const char*> delays[] = {
        {&TFrmMain::N3segundos1, 3, "3"},
        {&TFrmMain::N5segundos1, 5, "5"},
        {&TFrmMain::N10segundos1, 10, "10"},
        {&TFrmMain::Sinretardo1, 0, "0"},
    };
    for (const auto& [item, seconds, storedAs] : delays) {
        SCOPED_TRACE(storedAs);
        windows.reset();
        writeSettings({{"FirstRun", "0"}, {"Retardo", seconds == 3 ? "5" : "3"}});
        start();
        (w->*item)->trigger();
        EXPECT_EQ(w->captureDelay(), seconds);
        w->close();
        EXPECT_EQ(stored("Retardo"), QLatin1String(storedAs));

        windows.reset();
        start();
        EXPECT_EQ(w->captureDelay(), seconds);
        EXPECT_TRUE((w->*item)->isChecked());
    }
    windows.reset();
    writeSettings({{"FirstRun", "0"}, {"Retardo", "7"}});
    start();
    EXPECT_EQ(w->captureDelay(), 0);
    EXPECT_TRUE(w->Sinretardo1->isChecked());
}

// Ending through exit() without a close (Qt does that when the X server goes
// away) writes what a close would, unless a close already has: the exit
// handlers are run here in place of exit().
TEST_F(FrmMainSettingsTest, ExitWithoutCloseWritesTheFileOnce)
{
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed first" : "not closed");
        windows.reset();
        writeSettings({{"FirstRun", "0"}, {"UltimoFormato", "JPG"}, {"top", "150"}});
        start();
        w->setGeometry(100, 200, 400, 300);
        w->GIFImagen1->trigger();
        if (closedFirst) {
            w->close();
            // Changes after the close are not the session's to keep.
            w->BMP1->trigger();
            w->move(10, 20);
        }
        TProcessExitHook::RunAll();
        EXPECT_EQ(stored("top"), QStringLiteral("200"));
        EXPECT_EQ(stored("left"), QStringLiteral("100"));
        EXPECT_EQ(stored("width"), QStringLiteral("400"));
        EXPECT_EQ(stored("UltimoFormato"), QStringLiteral("GIF"));
        EXPECT_EQ(stored("FirstRun"), QStringLiteral("0"));
    }
}

// The settings file may name another key for desktops that use Ctrl+F12; the
// warning and the menu name the key actually asked for.
TEST_F(FrmMainSettingsTest, TheWarningNamesTheKeyOfTheSettingsFile)
{
    struct Case {
        const char* setting; // null: no HotKey entry
        xcb_keysym_t heldKey;
        std::uint16_t heldModifiers;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, XK_F12, XCB_MOD_MASK_CONTROL, "CTRL+F12"},
        {"Ctrl+Shift+F11", XK_F11, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, "CTRL+SHIFT+F11"},
        {"Ctrl+Nada", XK_F12, XCB_MOD_MASK_CONTROL, "CTRL+F12"}, // unusable: the default key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        QFile::remove(ini);
        writeSettings({{"FirstRun", "0"}});
        if (c.setting)
            writeSettings({{"HotKey", QString::fromUtf8(c.setting)}});
        // Another program holding the key on the root window, as a desktop does.
        test::OtherClient desktop;
        ASSERT_TRUE(desktop.grabKey(c.heldKey, c.heldModifiers));
        QStringList warnings;
        MessageBoxAnswerer closer;
        closer.onBox = [&](const test::SeenBox& box) { warnings << box.title + QLatin1Char('|') + box.text; };
        start();
        const QString name = QString::fromUtf8(c.name);
        QStringList expected;
        if (c.setting && std::string(c.setting) == "Ctrl+Nada") // and the user is told it is not used
            expected << unusableWarning(QStringLiteral("Ctrl+Nada"), name);
        expected << QStringLiteral("Hot-key no activada|No se pudo registrar la hot-key ") + name
                + QStringLiteral(" porque está siendo usada por otra aplicación.");
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(w->CTRLF12paracapturar1->text(), QStringLiteral("- Usar ") + name + QStringLiteral(" para capturar -"));
        windows.reset();
    }
}

// The keys of the file as a person writes them: blanks around the parts are
// read past; a key that never reaches a program, and one key for both the
// capture and the recording, are told, in the way a key held elsewhere is.
TEST_F(FrmMainSettingsTest, HotKeysOfTheFileThatCannotWorkAreTold)
{
    struct Case {
        const char* what;
        const char* hotKey;
        const char* recordHotKey;
        const char* captureName; // the key the menu names
        QStringList warnings;
    };
    const Case cases[] = {
        {"blanks", " Ctrl + F11 ", " ctrl + shift + f10 ", "CTRL+F11", {}},
        {"a console key", "Ctrl+Alt+F9", nullptr, "CTRL+F12", {unusableWarning("Ctrl+Alt+F9", "CTRL+F12")}},
        {"the same key twice", "Ctrl+F11", "Ctrl + F11", "CTRL+F11",
            {QStringLiteral("Hot-key no activada|No se pudo registrar la hot-key CTRL+F11 para grabar porque es la "
                            "misma que la de capturar.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(ini);
        writeSettings({{"FirstRun", "0"}, {"HotKey", QString::fromUtf8(c.hotKey)}});
        if (c.recordHotKey)
            writeSettings({{"RecordHotKey", QString::fromUtf8(c.recordHotKey)}});
        QStringList warnings;
        MessageBoxAnswerer closer;
        closer.onBox = [&](const test::SeenBox& box) { warnings << box.title + QLatin1Char('|') + box.text; };
        start();
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(w->CTRLF12paracapturar1->text(),
            QStringLiteral("- Usar ") + QString::fromUtf8(c.captureName) + QStringLiteral(" para capturar -"));
        windows.reset();
    }
}

// A byte order mark in front of the file: the settings are read, and closing
// writes them into the same section, not into a second one.
TEST_F(FrmMainSettingsTest, AByteOrderMarkInFrontOfTheFileChangesNothing)
{
    lv::test::WriteFile(ini, "\xEF\xBB\xBF[General]\nFirstRun=0\nUltimoFormato=BMP\nwidth=400\n");
    start();
    EXPECT_EQ(w->outputFormat(), OutputFormat::Bmp);
    EXPECT_EQ(w->width(), 400);
    w->close();
    const QByteArray after = lv::test::ReadFile(ini);
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF[General]\n")) << after.constData();
    EXPECT_EQ(after.count("[General]"), 1) << after.constData();
    EXPECT_EQ(stored("UltimoFormato"), QStringLiteral("BMP"));
}

// A file far larger than any settings file is not read nor written: the user
// is told once why the options are not there.
TEST_F(FrmMainSettingsTest, ASettingsFileTooLargeIsToldOnce)
{
    QByteArray big = "[General]\nFirstRun=0\nUltimoFormato=BMP\n";
    big += QByteArray(17 * 1024 * 1024, ';');
    lv::test::WriteFile(ini, big);
    QStringList boxes;
    MessageBoxAnswerer closer;
    closer.onBox = [&](const test::SeenBox& box) { boxes << box.title + QLatin1Char('|') + box.text; };
    start();
    w->activateWindow();
    Settle();
    EXPECT_EQ(boxes.filter(QStringLiteral("demasiado grande")),
        QStringList{QStringLiteral("Lentevisor|El archivo de configuración %1 es demasiado grande (más de 16 MB): "
                                   "Lentevisor no lo ha leído y no guardará en él sus opciones. Bórralo o cámbialo de "
                                   "sitio para que vuelva a guardarlas.")
                        .arg(ini)});
    EXPECT_EQ(w->outputFormat(), OutputFormat::Jpg);
    w->close();
    EXPECT_EQ(lv::test::ReadFile(ini).size(), big.size());
}

TEST_F(FrmMainSettingsTest, FirstRunShowsTheQuickHelpOnce)
{
    // No file at all: a first run.
    QStringList seen;
    MessageBoxAnswerer answerer;
    answerer.onBox = [&](const test::SeenBox& box) {
        seen << box.title;
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("-Posicionar el recuadro transparente")));
        EXPECT_EQ(box.icon, QMessageBox::Information);
    };
    start();
    EXPECT_TRUE(WaitUntil([&] { return !seen.isEmpty(); }));
    Settle(300);
    EXPECT_EQ(seen, QStringList{QStringLiteral("Ayuda rápida")});
    EXPECT_TRUE(SharedState().FirstRunFlag);
}

TEST_F(FrmMainSettingsTest, CaptionBarMovesAndBorderResizesWithoutAWindowManager)
{
    writeSettings({{"FirstRun", "0"}});
    start();
    w->setGeometry(200, 150, 358, 313);
    Settle();
    auto drag = [](QPoint from, QPoint to) {
        return Xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"})
            && Xdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())})
            && Xdotool({"mouseup", "1"});
    };
    // The caption bar, away from the close box.
    ASSERT_TRUE(drag({260, 160}, {300, 190}));
    EXPECT_TRUE(WaitUntil([&] { return w->pos() == QPoint(240, 180); })) << w->pos().x() << "," << w->pos().y();
    // The strip of the toolbar.
    ASSERT_TRUE(drag({240 + 300, 180 + 40}, {240 + 290, 180 + 35}));
    EXPECT_TRUE(WaitUntil([&] { return w->pos() == QPoint(230, 175); })) << w->pos().x() << "," << w->pos().y();
    // The bottom-right corner.
    const QPoint corner = w->geometry().bottomRight() - QPoint(1, 1);
    ASSERT_TRUE(drag(corner, corner + QPoint(20, 10)));
    EXPECT_TRUE(WaitUntil([&] { return w->size() == QSize(378, 323); }))
        << w->width() << "x" << w->height();
    EXPECT_EQ(SharedState().FrameHole, QRect(4, 59, 370, 260));
}

} // namespace
} // namespace lv
