// The viewfinder window itself, on a real X server: its frame and hole, the
// shape cut out of it, the mode buttons, keyboard sizing and moving, the
// menu, the size presets and the size dialog.
#include "app/AppWindows.h"
#include "app/FailureMessages.h"
#include "app/MoveStrip.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SharedState.h"
#include "dialogs/FrmCapGuar.h"
#include "platform/Errors.h"
#include "support/Environment.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/widgets/Backdrop.h"
#include "support/widgets/MessageBoxes.h"
#include "support/widgets/Screen.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <utility>

namespace lv {
namespace {

using test::Backdrop;
using test::MessageBoxAnswerer;
using test::ScreenPixel;
using test::Settle;
using test::WaitUntil;
using test::Xdotool;
using test::Xprop;

// Drives the main window through clicks, key events and menu triggers, then checks what follows in
// the widgets' own state, in the hole rectangle kept in SharedState() and in the pixels the X
// server really shows. SetUp puts the window at a known place in frame mode, and each test works
// on it through `w`. Pixel tests lay a coloured Backdrop behind the window, raise the window above
// it and let the server settle before reading: the backdrop's colour at a point means the window
// is cut away there. Expected sizes rest on fixed margins around the hole, 8 pixels in width and
// 63 in height. The closing test on failure messages needs no window and compares text alone.
class FrmMainTest : public test::MainWindowTest {
protected:
    // The offset from the screen's corner leaves room for the backdrops, which reach 30 pixels
    // past the window: with the window at (200, 150) they start at (170, 120).
    void SetUp() override { showMainWindow(QPoint(200, 150)); }
};

// The window is the hole plus its margins: 4 + 350 + 4 = 358 across and 59 + 250 + 4 = 313 down.
// The caption gives the hole's size, not the window's. The toolbar's top 22 and height 37 add up
// to 59, the hole's first row.
TEST_F(FrmMainTest, DesignSizeGivesTheHoleAndCaption)
{
    EXPECT_EQ(w->size(), QSize(358, 313));
    EXPECT_EQ(SharedState().FrameHole, QRect(4, 59, 350, 250));
    const QString caption = QStringLiteral("Lentevisor - por Quirovan (350px por 250px)");
    EXPECT_EQ(w->windowTitle(), caption);
    // The title is also read back from the server. The property is set asynchronously and may lag
    // behind windowTitle(), hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return Xprop(w->winId(), "WM_NAME").contains(caption); }));
    // The toolbar sits right above the hole.
    EXPECT_EQ(w->Panel1->geometry(), QRect(4, 22, 350, 37));
}

TEST_F(FrmMainTest, ToolbarControlsHaveTheirPlacesAndHints)
{
    // One row per button. Places are relative to the button's parent, and an empty hint means that
    // the button must have no tooltip.
    struct Control {
        QAbstractButton* button;
        QRect place;
        const char* hint;
    };
    const Control controls[] = {
        {w->btn_capturar, {8, 6, 65, 25}, ""},
        {w->btn_abrirCarp, {79, 6, 24, 25}, "Abrir carpeta capturas"},
        {w->btn_on_top, {103, 6, 24, 25}, "Mantener siempre arriba"},
        {w->btn_pantalla_completa, {132, 6, 24, 25}, "Capturar la pantalla completa"},
        {w->btn_ventana, {155, 6, 24, 25}, "Capturar la ventana activa"},
        {w->btn_marco, {178, 6, 24, 25}, "Capturar con el marco transparente"},
        {w->btn_opciones, {206, 6, 24, 25}, "Más opciones..."},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        EXPECT_EQ(c.button->geometry(), c.place);
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint));
        // A button that took the focus on a click could keep the arrow keys for itself, and sizing
        // or moving the window by keyboard would then stop working after a click.
        EXPECT_EQ(c.button->focusPolicy(), Qt::NoFocus);
        // Fails for a button without an icon, except btn_capturar, which is known by its text and
        // may go without one.
        EXPECT_FALSE(c.button->icon().isNull() && c.button != w->btn_capturar);
    }
    EXPECT_EQ(w->btn_capturar->text(), QStringLiteral("Capturar!"));
    EXPECT_TRUE(w->btn_capturar->font().bold());
    EXPECT_EQ(w->Bevel3->x(), 331);
    EXPECT_EQ(w->Bevel1->x(), 336);
    EXPECT_EQ(w->Bevel2->x(), 341);
    // Widening shows what is tied to the right edge. The 8 is the two side borders of 4 pixels, so
    // Bevel2 goes from 358 - 8 - 9 = 341 to 483, and the moving strip stretches to 492.
    w->resize(500, 313);
    EXPECT_EQ(w->Bevel2->x(), 500 - 8 - 9);
    EXPECT_EQ(w->ImgSoloParaMoverVentana->width(), 500 - 8);
}

// The backdrop serves twice: its colour shows where the window is open, and its press counter
// shows who received the click.
TEST_F(FrmMainTest, HoleShowsTheScreenBeneathAndPassesClicksThrough)
{
    Backdrop back(QColor(0, 200, 0));
    back.setGeometry(w->geometry().adjusted(-30, -30, 30, 30));
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    // The backdrop was shown last and may lie on top. Without raising the window, every point
    // would read green and the click would reach the backdrop even if there were no hole.
    w->raise();
    Settle(300);

    const QRect hole = SharedState().FrameHole;
    const QPoint inHole = w->mapToGlobal(hole.center());
    const QPoint inHoleCorner = w->mapToGlobal(hole.topLeft());
    const QPoint onToolbar = w->mapToGlobal(QPoint(300, 40));
    const QPoint onBorder = w->mapToGlobal(QPoint(1, 150));
    EXPECT_EQ(ScreenPixel(inHole), QColor(0, 200, 0));
    EXPECT_EQ(ScreenPixel(inHoleCorner), QColor(0, 200, 0));
    EXPECT_NE(ScreenPixel(onToolbar), QColor(0, 200, 0));
    EXPECT_NE(ScreenPixel(onBorder), QColor(0, 200, 0));
    // The hole's first pixel is (4, 59), so (3, 58) must still belong to the window. Together with
    // the corner check above, this fixes the edge to the pixel.
    EXPECT_NE(ScreenPixel(inHoleCorner - QPoint(1, 1)), QColor(0, 200, 0));

    // The click goes through the X server because a QTest click is handed straight to a chosen
    // widget and would not show whether the window's shape lets the pointer through.
    ASSERT_TRUE(Xdotool({"mousemove", QString::number(inHole.x()), QString::number(inHole.y()), "click", "1"}));
    EXPECT_TRUE(WaitUntil([&] { return back.presses == 1; }));
}

TEST_F(FrmMainTest, ModeButtonsAreOneGroupAndTheOtherModesKeepOnlyTheBand)
{
    Backdrop back(QColor(0, 0, 210));
    back.setGeometry(w->geometry().adjusted(-30, -30, 30, 30));
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    w->raise();
    EXPECT_TRUE(w->btn_marco->isChecked());

    // Each pass starts again from frame mode with the "on top" mark set. Full-screen mode clears
    // that mark, so without the reset the second pass would start with it off and could not show
    // that the active-window mode leaves it alone.
    for (QToolButton* mode : {w->btn_pantalla_completa, w->btn_ventana}) {
        SCOPED_TRACE(mode->objectName().toStdString());
        w->btn_marco->click();
        w->Siemprearriba1->setChecked(true);
        mode->click();
        // The new shape takes effect in the server and the backdrop has to repaint where the
        // window was, so pixels read at once could still be the old ones.
        Settle(300);
        EXPECT_TRUE(mode->isChecked());
        EXPECT_FALSE(w->btn_marco->isChecked());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan"));
        // Below the toolbar and at the outer edge the window is gone.
        EXPECT_EQ(ScreenPixel(w->mapToGlobal(QPoint(1, 150))), QColor(0, 0, 210));
        // This point was in the hole before, whose first row is 59. It must stay open now that the
        // frame around it is gone.
        EXPECT_EQ(ScreenPixel(w->mapToGlobal(QPoint(180, 62))), QColor(0, 0, 210));
        EXPECT_EQ(ScreenPixel(w->mapToGlobal(QPoint(1, 30))), QColor(0, 0, 210));
        EXPECT_NE(ScreenPixel(w->mapToGlobal(QPoint(300, 40))), QColor(0, 0, 210));
        // The band that stays runs from row 4 to row 58 and from column 4 to
        // the fifth column from the right, both ends included.
        const int right = w->width() - 5;
        // Each edge is tested by a pair of neighbouring points, one just outside and one just
        // inside. At a width of 358 `right` is 353, the toolbar's last column (4 + 350 - 1), and
        // row 58 is its last row (22 + 37 - 1).
        const struct {
            QPoint at;
            bool shown;
        } edges[] = {
            {{300, 3}, false}, {{300, 4}, true}, {{300, 58}, true}, {{300, 59}, false},
            {{3, 40}, false}, {{4, 40}, true}, {{right, 40}, true}, {{right + 1, 40}, false},
        };
        for (const auto& e : edges) {
            SCOPED_TRACE(testing::Message() << "at " << e.at.x() << "," << e.at.y());
            EXPECT_EQ(ScreenPixel(w->mapToGlobal(e.at)) != QColor(0, 0, 210), e.shown);
        }
        // Full-screen mode takes the "on top" mark away; the other mode does not.
        EXPECT_EQ(w->Siemprearriba1->isChecked(), mode == w->btn_ventana);
    }
    // Back in frame mode the left border is solid again, while the point at (180, 62) still shows
    // the backdrop, now because it lies in the hole.
    w->btn_marco->click();
    Settle(300);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));
    EXPECT_NE(ScreenPixel(w->mapToGlobal(QPoint(1, 150))), QColor(0, 0, 210));
    EXPECT_EQ(ScreenPixel(w->mapToGlobal(QPoint(180, 62))), QColor(0, 0, 210));
}

TEST_F(FrmMainTest, ArrowsSizeAndCtrlArrowsMove)
{
    // `move` and `grow` are the changes one key press makes, measured from the place and size just
    // before it, so the cases can run one after another on the same window.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QPoint move;
        QSize grow;
    };
    // Ctrl alone decides between moving and sizing: Shift or Alt without it still sizes, and Ctrl
    // with Shift still moves. A key that is no arrow changes neither.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, {0, 0}, {1, 0}},
        {Qt::Key_Left, Qt::NoModifier, {0, 0}, {-1, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 0}, {0, 1}},
        {Qt::Key_Up, Qt::AltModifier, {0, 0}, {0, -1}},
        {Qt::Key_Right, Qt::ControlModifier, {1, 0}, {0, 0}},
        {Qt::Key_Left, Qt::ControlModifier, {-1, 0}, {0, 0}},
        {Qt::Key_Down, Qt::ControlModifier, {0, 1}, {0, 0}},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, {0, -1}, {0, 0}},
        {Qt::Key_A, Qt::NoModifier, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        const QPoint pos = w->pos();
        const QSize size = w->size();
        QTest::keyClick(w, c.key, c.mods);
        EXPECT_EQ(w->pos(), pos + c.move);
        EXPECT_EQ(w->size(), size + c.grow);
    }
    // The steps in the table cancel out, which leaves the hole 350 wide again. One more Left must
    // therefore give 349 in the caption.
    QTest::keyClick(w, Qt::Key_Left);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan (349px por 250px)"));
}

TEST_F(FrmMainTest, AnyKeySwitchesToFrameModeFirst)
{
    w->btn_pantalla_completa->click();
    // A modifier pressed by itself is enough to switch the mode, even though it neither sizes nor
    // moves anything.
    QTest::keyPress(w, Qt::Key_Control);
    QTest::keyRelease(w, Qt::Key_Control);
    EXPECT_TRUE(w->btn_marco->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan (350px por 250px)"));

    w->btn_ventana->click();
    // The key that switches the mode is not used up by it: the same press also widens the window
    // from 358 to 359 and the hole from 350 to 351.
    QTest::keyClick(w, Qt::Key_Right);
    EXPECT_TRUE(w->btn_marco->isChecked());
    EXPECT_EQ(w->width(), 359);
    EXPECT_EQ(SharedState().FrameHole, QRect(4, 59, 351, 250));
}

TEST_F(FrmMainTest, HeightStopsAtTheMinimumAndCtrlLeftPassesTheScreenEdge)
{
    // 66 is one above the minimum, so the first Up still works and the second must do nothing. A
    // height of 65 less the margins of 63 leaves a hole of 2 rows.
    w->resize(358, 66);
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(w->height(), 65);
    QTest::keyClick(w, Qt::Key_Up);
    EXPECT_EQ(w->height(), 65);
    EXPECT_EQ(SharedState().FrameHole.height(), 2);

    // Moving has no stop at the screen's edge: from x = 0 one step left gives -1, partly off the
    // screen.
    w->move(0, 150);
    QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(w->x(), -1);
}

TEST_F(FrmMainTest, MenuHasItsEntriesInOrder)
{
    // What an entry must look like at start, before anything has been captured or recorded. Names
    // and texts are held apart, so a changed caption does not hide a changed object name.
    struct Entry {
        const char* name;
        const char* text; // empty for a separator
        bool enabled;
        bool checkable;
        bool checked;
    };
    const Entry entries[] = {
        {"Guardarenformato1", "- Formato de archivo a capturar -", false, false, false},
        {"JPGFoto1", "JPG (para fotos)", true, true, true},
        {"GIFImagen1", "GIF (para imágenes)", true, true, false},
        {"BMP1", "BMP", true, true, false},
        {"PNGsinprdida1", "PNG (sin pérdida)", true, true, false},
        {"Copiaralportapapeles1", "Copiar al portapapeles", true, true, false},
        {"N4", "", true, false, false},
        {"GrabarGIF1", "Grabar GIF", true, false, false},
        {"Detenergrabacin1", "Detener grabación", false, false, false}, // hidden: never enabled
        {"Opcionesmenu", "Opciones", true, false, false},
        {"Ultimacaptura1", "Ultima captura...", false, false, false},
        {"Abrircarpetacapturas1", "Abrir carpeta capturas", true, false, false},
        {"Mantenerposicin1", "Seguir posición con otra ventana", true, true, false},
        {"Siemprearriba1", "Siempre arriba", true, true, false},
        {"MostrarGuardarMsg", "Mostrar opciones despues de capturar", true, true, true},
        {"Consonido1", "Con sonido", true, true, true},
        {"Retardo1", "Retardo", true, false, false},
        {"CTRLF12paracapturar1", "- Usar CTRL+F12 para capturar -", false, false, false},
        {"N1", "", true, false, false},
        {"amaospredefinidos1", "- Tamaños predefinidos -", false, false, false},
        {"N80x601", "80 x 60", true, false, false},
        {"N94x94tamaoabatarMSN1", "96 x 96 (tamaño avatar de MSN)", true, false, false},
        {"N160x1201", "160 x 120", true, false, false},
        {"N320x2401", "320 x 240", true, false, false},
        {"Ingresartamaomanualmente1", "Ingresar tamaño manualmente...", true, false, false},
        {"N3", "", true, false, false},
        {"Ayudarpida1", "Ayuda rápida", true, false, false},
        {"Acercade1", "Acerca de...", true, false, false},
    };
    const QList<QAction*> actions = w->PopupMenu1->actions();
    // The loop uses the menu's index to read the table, so a difference in length has to end the
    // test here; a longer menu would read past the array.
    ASSERT_EQ(actions.size(), std::size(entries));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Entry& e = entries[i];
        const QAction* a = actions[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a->objectName(), QLatin1String(e.name));
        EXPECT_EQ(a->isSeparator(), *e.text == '\0');
        if (!a->isSeparator()) {
            EXPECT_EQ(a->text(), QString::fromUtf8(e.text));
        }
        EXPECT_EQ(a->isEnabled(), e.enabled);
        EXPECT_EQ(a->isCheckable(), e.checkable);
        EXPECT_EQ(a->isChecked(), e.checked);
    }
    EXPECT_EQ(w->Ayudarpida1->shortcut(), QKeySequence(Qt::Key_F1));
    // The delays are radio items of a submenu, none chosen at start.
    ASSERT_EQ(w->Retardo1->menuAction(), w->PopupMenu1->actions()[16]);
    const std::pair<const char*, const char*> delays[] = {
        {"Sinretardo1", "Sin retardo"}, {"N3segundos1", "3 segundos"}, {"N5segundos1", "5 segundos"},
        {"N10segundos1", "10 segundos"}};
    // The submenu's items are no part of the list checked above, which holds just the entry that
    // opens them.
    const QList<QAction*> delayItems = w->Retardo1->actions();
    ASSERT_EQ(delayItems.size(), std::size(delays));
    for (qsizetype i = 0; i < delayItems.size(); ++i) {
        SCOPED_TRACE(delays[i].first);
        EXPECT_EQ(delayItems[i]->objectName(), QLatin1String(delays[i].first));
        EXPECT_EQ(delayItems[i]->text(), QString::fromUtf8(delays[i].second));
        EXPECT_TRUE(delayItems[i]->isCheckable());
        // "Sin retardo" is the marked item at start, in agreement with the delay of 0 checked
        // after the loop.
        EXPECT_EQ(delayItems[i]->isChecked(), i == 0);
    }
    EXPECT_EQ(w->captureDelay(), 0);
    // Only one of the recording's two items shows: the stop while recording.
    EXPECT_TRUE(w->GrabarGIF1->isVisible());
    // A hidden action stays in the menu's list of actions, which is why the table above has a row
    // for it too.
    EXPECT_FALSE(w->Detenergrabacin1->isVisible());
    // The format items are radio items, each choosing its own format.
    const std::pair<QAction*, OutputFormat> formatItems[] = {
        {w->BMP1, OutputFormat::Bmp},
        {w->PNGsinprdida1, OutputFormat::Png},
        {w->Copiaralportapapeles1, OutputFormat::Clipboard},
        {w->GIFImagen1, OutputFormat::Gif},
        {w->JPGFoto1, OutputFormat::Jpg},
    };
    // JPG is the one checked at start and comes last, so each trigger picks an item that is not
    // yet chosen and the mark really has to move.
    for (const auto& [item, format] : formatItems) {
        SCOPED_TRACE(item->objectName().toStdString());
        // trigger() acts as a user's pick does and emits triggered(); setChecked() would move the
        // mark without that signal.
        item->trigger();
        EXPECT_EQ(w->outputFormat(), format);
        for (const auto& [other, otherFormat] : formatItems)
            EXPECT_EQ(other->isChecked(), other == item) << other->objectName().toStdString();
    }
}

TEST_F(FrmMainTest, MenuOpensFromTheOptionsButtonAndAsContextMenu)
{
    w->btn_opciones->click();
    EXPECT_TRUE(WaitUntil([&] { return w->PopupMenu1->isVisible(); }));
    w->PopupMenu1->hide();
    // An open popup menu grabs the pointer. Its closing has to reach the server first, or the
    // right click below could go to the old menu instead of the window.
    Settle();
    // A free spot on the toolbar, to the right of the last button, so the click asks for the
    // window's menu and not for something from a button.
    const QPoint onStrip = w->mapToGlobal(QPoint(280, 40));
    ASSERT_TRUE(Xdotool({"mousemove", QString::number(onStrip.x()), QString::number(onStrip.y()), "click", "3"}));
    EXPECT_TRUE(WaitUntil([&] { return w->PopupMenu1->isVisible(); }));
    w->PopupMenu1->hide();
}

TEST_F(FrmMainTest, SizePresetsSetTheHoleAndKeepPlaceAndMode)
{
    // The place is compared after each preset: a new size must grow or shrink the window from its
    // top left corner.
    const QPoint pos = w->pos();
    struct Case {
        QAction* item;
        QSize window;
        const char* caption;
    };
    // Window sizes are the hole plus 8 and 63, as in 80 + 8 = 88 and 60 + 63 = 123. No two
    // neighbouring cases share a size, so a trigger that did nothing would be noticed.
    const Case cases[] = {
        {w->N80x601, {88, 123}, "(80px por 60px)"},
        {w->N94x94tamaoabatarMSN1, {104, 159}, "(96px por 96px)"},
        {w->N160x1201, {168, 183}, "(160px por 120px)"},
        {w->N320x2401, {328, 303}, "(320px por 240px)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        c.item->trigger();
        EXPECT_EQ(w->size(), c.window);
        EXPECT_EQ(w->pos(), pos);
        EXPECT_TRUE(w->windowTitle().endsWith(QLatin1String(c.caption)));
    }

    // In full-screen mode the hole comes back but the mode and the plain caption stay.
    Backdrop back(QColor(210, 0, 0));
    // Taken from the size the last preset left, 328 x 303, so the backdrop still lies behind the
    // whole window once it shrinks to 88 x 123.
    back.setGeometry(w->geometry().adjusted(-30, -30, 30, 30));
    back.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&back));
    w->raise();
    w->btn_pantalla_completa->click();
    w->N80x601->trigger();
    Settle(300);
    EXPECT_TRUE(w->btn_pantalla_completa->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lentevisor - por Quirovan"));
    EXPECT_EQ(SharedState().FrameHole, QRect(4, 59, 80, 60));
    // The frame is visible again at (1, 100) although the mode is still full screen. The point
    // (40, 90) lies in the new hole, which spans columns 4 to 83 and rows 59 to 118.
    EXPECT_NE(ScreenPixel(w->mapToGlobal(QPoint(1, 100))), QColor(210, 0, 0));
    EXPECT_EQ(ScreenPixel(w->mapToGlobal(QPoint(40, 90))), QColor(210, 0, 0));
}

TEST_F(FrmMainTest, SizeDialogResizesOnlyForPositiveSides)
{
    TFormTam* dialog = windows->FormTam;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tamaño"));
    EXPECT_EQ(dialog->SpinAncho->value(), 0);
    struct Case {
        int w, h;
        QSize expected;
    };
    // Both sides must be above zero; one good side is not enough, and the window then keeps its
    // size. The smallest case, 1 x 2, gives 1 + 8 = 9 by 2 + 63 = 65, exactly the minimum height.
    const Case cases[] = {
        {0, 100, {358, 313}},
        {200, -5, {358, 313}},
        {200, 100, {208, 163}},
        {1, 2, {9, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Starts each case from the design size, so that a refused size shows as 358 x 313 and not
        // as what the case before left behind.
        w->resize(358, 313);
        dialog->SpinAncho->setValue(c.w);
        dialog->SpinAlto->setValue(c.h);
        // show() returns at once, unlike exec(), so the test can click the button itself. The
        // dialog must close even when the size is refused.
        dialog->show();
        dialog->BitBtn1->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(w->size(), c.expected);
    }
    // The fields keep their last values.
    EXPECT_EQ(dialog->SpinAncho->value(), 1);
}

TEST_F(FrmMainTest, NoSizeGoesPastTheDesktop)
{
    // The whole desktop in pixels; with one monitor and no scale factor, the screen.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    EXPECT_EQ(w->maximumSize(), desktop);

    // The height is the largest int, to which the 63 rows of margin cannot be added without
    // overflow. The window must still come out at the desktop's size, neither negative nor tiny.
    w->setHoleSize(100000, 2147483647);
    EXPECT_EQ(w->size(), desktop);
    // A request that was cut down leaves nothing behind: the next ordinary size is met exactly.
    w->setHoleSize(80, 60);
    EXPECT_EQ(w->size(), QSize(88, 123));

    // The size dialog's fields stop at the desktop too, typed or set.
    TFormTam* dialog = windows->FormTam;
    EXPECT_EQ(dialog->SpinAncho->maximum(), desktop.width());
    EXPECT_EQ(dialog->SpinAlto->maximum(), desktop.height());
    dialog->SpinAncho->setValue(100000);
    dialog->SpinAlto->clear();
    // Typing differs from setValue(), which cuts down to the maximum: a digit that would pass the
    // maximum is refused. With a maximum of 1080, "214" stays and the rest is dropped, so the
    // check below is "at most" and not "equal".
    QTest::keyClicks(dialog->SpinAlto, QStringLiteral("2147483647"));
    EXPECT_EQ(dialog->SpinAncho->value(), desktop.width());
    EXPECT_LE(dialog->SpinAlto->value(), desktop.height());
    dialog->show();
    // The width field holds the full desktop width, and the margins come on top of it, so the
    // window itself has to be limited once more.
    dialog->BitBtn1->click();
    EXPECT_LE(w->width(), desktop.width());
    EXPECT_LE(w->height(), desktop.height());

    // The keyboard cannot push it further either.
    w->resize(desktop);
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(w->size(), desktop);
}

TEST_F(FrmMainTest, CaptureButtonInActiveWindowModeOnlyExplains)
{
    w->btn_ventana->click();
    const QString caption = w->windowTitle();
    // Has to exist before the click: the message box is modal, and click() does not return until
    // something closes it.
    MessageBoxAnswerer answerer;
    w->btn_capturar->click();
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(answerer.seen[0].text.startsWith(QStringLiteral("Para usar el modo de captura de ventana activa")));
    // The refusal comes before any capture: the counter stays at 0 and the entry for the last
    // capture stays disabled, as it is at start.
    EXPECT_EQ(SharedState().CaptureCount, 0);
    EXPECT_FALSE(w->Ultimacaptura1->isEnabled());
    EXPECT_EQ(w->windowTitle(), caption);
}

// With a delay, the capture waits: the caption counts the seconds down, and
// the file comes once they have passed. Esc calls a waiting capture off and
// does nothing else (the mode stays); a second request while one waits is dropped.
TEST_F(FrmMainTest, DelayCountsDownInTheCaptionAndEscCallsItOff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The test does not create this folder. Until a capture is saved, the listing below is empty
    // whether the folder exists or not.
    SharedState().CapturesFolder = dir.filePath("capturas/");
    w->BMP1->trigger();
    // The post-capture dialog would otherwise come up over the window and hold up the steps that
    // follow.
    windows->Dialogs.setNoShowAfterCapture(true);
    const QString holeCaption = w->windowTitle();
    auto files = [&] { return QDir(SharedState().CapturesFolder).entryList(QDir::Files); };

    w->N3segundos1->trigger();
    QElapsedTimer clock;
    // Started before the click, so the measured time cannot be shorter than the real wait. The
    // later check asks for 2900 ms, not 3000, to allow for timers that fire a little early.
    clock.start();
    w->btn_capturar->click();
    EXPECT_TRUE(w->isCountingDown());
    EXPECT_EQ(w->windowTitle(), "Capturando en 3 s... (Esc cancela)");
    w->btn_capturar->click(); // dropped: one capture waits at a time
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == "Capturando en 2 s... (Esc cancela)"; }, 3000));
    EXPECT_TRUE(files().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == "Capturando en 1 s... (Esc cancela)"; }, 3000));
    EXPECT_TRUE(files().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !files().isEmpty(); }, 10000));
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_FALSE(w->isCountingDown());
    ASSERT_TRUE(WaitUntil([&] { return w->windowTitle() == holeCaption; }));
    // Gives a capture from the second click time to turn up if it had been queued after all. One
    // file and a count of 1 show that it was dropped.
    Settle(1500);
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(SharedState().CaptureCount, 1);

    // Full-screen mode is chosen because a key press normally switches to frame mode. If the mode
    // is unchanged after Esc, the countdown took the key for itself.
    w->btn_pantalla_completa->click();
    w->btn_capturar->click();
    EXPECT_EQ(w->windowTitle(), "Capturando en 3 s... (Esc cancela)");
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isCountingDown());
    EXPECT_EQ(w->windowTitle(), "Lentevisor - por Quirovan");
    EXPECT_EQ(w->captureMode(), CaptureMode::FullScreen);
    // Longer than the delay of 3 seconds, so a capture that was not really called off would have
    // left its file by now.
    Settle(3500);
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(SharedState().CaptureCount, 1);
}

// A captures folder that no program opens is told, naming the folder: over
// the main window from its button or its menu item, over the post-capture
// dialog from there (which then stays open). The desktop's opener fails as
// xdg-open does when it knows no program for folders.
TEST_F(FrmMainTest, FolderThatNoProgramOpensIsTold)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    test::WriteScript(bin.filePath("xdg-open"), "#!/bin/sh\necho \"no method available for opening '$1'\" >&2\nexit 3\n");
    // PATH is replaced, not extended, so the desktop's real opener cannot be found. The script
    // still runs, since it names its shell by an absolute path and uses nothing but shell
    // builtins.
    const test::ScopedEnv path("PATH", QFile::encodeName(bin.path()).toStdString());
    // Not created here either. The check after the two boxes shows that the program makes the
    // folder before it tries to open it.
    SharedState().CapturesFolder = bin.filePath("capturas/");
    const QString expected = "No se pudo abrir la carpeta:\n" + SharedState().CapturesFolder
        + "\n\nNo se encontró un programa para abrir carpetas.";

    MessageBoxAnswerer answerer;
    w->btn_abrirCarp->click();
    w->Abrircarpetacapturas1->trigger();
    ASSERT_EQ(answerer.seen.size(), 2u);
    for (const test::SeenBox& box : answerer.seen) {
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        // The box must belong to the window the request came from: the main window here, the
        // post-capture dialog further down.
        EXPECT_EQ(box.owner, w);
    }
    EXPECT_TRUE(QFileInfo(SharedState().CapturesFolder).isDir());

    TFrmCapGuar* dialog = windows->Dialogs.FrmCapGuar;
    bool stayed = false;
    // Set up before exec(), which blocks until the dialog closes. The steps run inside that modal
    // loop, and reject() ends it; without it the test would hang.
    test::WhenModal(dialog, [&] {
        dialog->btnAbrirCarpeta->click();
        // Has to be noted at this moment, because the dialog is hidden in any case once exec() has
        // returned.
        stayed = dialog->isVisible();
        dialog->reject();
    });
    dialog->exec();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(answerer.seen.size(), 3u);
    EXPECT_EQ(answerer.seen[2].text, expected);
    EXPECT_EQ(answerer.seen[2].owner, dialog);
}

// What the window says when a save or a recording fails: a full disk (told
// by a recording only) is named; any other failure asks for the folder.
TEST(FailureMessages, AFullDiskIsNamedAndOtherFailuresAskForTheFolder)
{
    const QString folder = QStringLiteral("/media/usb/capturas/");
    struct Case {
        const char* what;
        // May be null: a folder that has gone missing is reported without any exception, so the
        // message code must not rethrow it unchecked.
        std::exception_ptr error;
        QString expected;
    };
    // Only the full disk has a text of its own. A short write and a null error share the general
    // one, and in each case the folder follows the line break as the last thing in the message.
    const Case cases[] = {
        {"a full disk", std::make_exception_ptr(DiskFullError()),
            QStringLiteral("La grabación no se pudo guardar en la carpeta de capturas: el disco está lleno. Libera "
                           "espacio en el disco y vuelve a intentarlo.\r\n")
                + folder},
        {"a write that fell short", std::make_exception_ptr(StreamError(kStreamWriteError)),
            QStringLiteral("La imagen no se pudo guardar en la carpeta de capturas. Verifica que la carpeta exista y "
                           "que tenga permisos de escritura.\r\n")
                + folder},
        {"the folder gone", nullptr,
            QStringLiteral("La imagen no se pudo guardar en la carpeta de capturas. Verifica que la carpeta exista y "
                           "que tenga permisos de escritura.\r\n")
                + folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SpanishText(TCaptureFailure::OfSave(c.error, folder)), c.expected);
    }
}

} // namespace
} // namespace lv
