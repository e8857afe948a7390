// The two hot keys as the user sees and changes them: named in the menu, set
// in the options dialog, grabbed on the X server at once in place of the old
// ones, and kept in the settings file.
#include "app/MainDialogs.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "capture/SharedState.h"
#include "dialogs/FrmOpciones.h"
#include "support/app/MainWindowTest.h"
#include "support/qt/Wait.h"
#include "support/qt/XTools.h"
#include "support/widgets/MessageBoxes.h"
#include "support/x11/OtherClient.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <initializer_list>

namespace lv {
namespace {

using test::MessageBoxAnswerer;
using test::OtherClient;
using test::Settle;
using test::WaitUntil;
using test::Xdotool;

constexpr std::uint16_t kCtrl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT;

// The text a menu paints for an item: its caption and, after a tab, the key
// shown beside it.
class MenuLook : public QMenu {
public:
    QString paintedText(QAction* item)
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, item);
        return option.text;
    }
};

class FrmMainHotKeysTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(other.connected());
        showMainWindow(QPoint(200, 150));
    }

    // Whether another program could have the key now; one it gets is given back.
    bool otherCanGrab(xcb_keysym_t keysym, std::uint16_t modifiers)
    {
        if (!other.grabKey(keysym, modifiers))
            return false;
        other.ungrabKey(keysym, modifiers);
        return true;
    }

    // Opens the options dialog from the menu, types the keys into its fields
    // (none: left as they are) and clicks "Aceptar"; a dialog that stays open
    // after that is closed with the close box.
    void setKeysInTheDialog(std::initializer_list<QKeyCombination> capture,
        std::initializer_list<QKeyCombination> record)
    {
        TFrmOpciones* d = w->dialogs()->FrmOpciones;
        test::WhenModal(d, [&] {
            for (const auto& [field, keys] : {std::pair{d->HotKeyCapturar, capture}, {d->HotKeyGrabar, record}}) {
                if (keys.size() == 0)
                    continue;
                field->clear();
                for (const QKeyCombination key : keys)
                    QTest::keyClick(field, key.key(), key.keyboardModifiers());
            }
            d->BitBtn1->click();
            if (d->isVisible())
                d->reject();
        });
        w->Opcionesmenu->trigger();
        EXPECT_FALSE(d->isVisible());
    }

    QString stored(const char* key) const
    {
        return GetPrivateProfileString(QStringLiteral("General"), QLatin1String(key), QStringLiteral("<none>"), ini);
    }

    OtherClient other;
};

// Both keys are named in the menu: the capture's in its heading, the
// recording's beside its items.
TEST_F(FrmMainHotKeysTest, TheMenuNamesBothKeys)
{
    EXPECT_EQ(w->CTRLF12paracapturar1->text(), "- Usar CTRL+F12 para capturar -");
    MenuLook look;
    for (QAction* item : {w->GrabarGIF1, w->Detenergrabacin1}) {
        SCOPED_TRACE(item->objectName().toStdString());
        // In the desktop's words for the keys (Qt's Spanish ones once loaded).
        EXPECT_EQ(look.paintedText(item),
            item->text() + "\t" + QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12).toString(QKeySequence::NativeText));
        // Only inside the open menu, never as a second key of the window.
        EXPECT_FALSE(w->actions().contains(item));
    }

    // The key pressed while our window has the keyboard reaches the program
    // once: a second delivery would stop the recording it has just started.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SharedState().CapturesFolder = dir.path() + "/";
    w->MostrarGuardarMsg->trigger(); // no post-capture dialog after the stop
    w->Consonido1->setChecked(false);
    MessageBoxAnswerer closer;
    ASSERT_TRUE(w->isActiveWindow());
    ASSERT_TRUE(Xdotool({"key", "ctrl+shift+F12"}));
    ASSERT_TRUE(WaitUntil([&] { return w->isRecording(); }));
    Settle(500);
    EXPECT_TRUE(w->isRecording());
    w->Detenergrabacin1->trigger();
    EXPECT_TRUE(WaitUntil([&] { return !w->isRecording(); }, 20000));
}

TEST_F(FrmMainHotKeysTest, KeysChangedInTheDialogAreGrabbedAtOnceAndTheOldOnesGivenBack)
{
    ASSERT_FALSE(otherCanGrab(XK_F12, kCtrl));
    ASSERT_FALSE(otherCanGrab(XK_F12, kCtrl | kShift));
    MessageBoxAnswerer closer;
    setKeysInTheDialog({QKeyCombination(Qt::ControlModifier, Qt::Key_F11)},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11)});
    EXPECT_TRUE(closer.seen.empty());

    EXPECT_TRUE(otherCanGrab(XK_F12, kCtrl));
    EXPECT_TRUE(otherCanGrab(XK_F12, kCtrl | kShift));
    EXPECT_FALSE(otherCanGrab(XK_F11, kCtrl));
    EXPECT_FALSE(otherCanGrab(XK_F11, kCtrl | kShift));
    EXPECT_EQ(stored("HotKey"), "Ctrl+F11");
    EXPECT_EQ(stored("RecordHotKey"), "Ctrl+Shift+F11");
    EXPECT_EQ(w->CTRLF12paracapturar1->text(), "- Usar CTRL+F11 para capturar -");
    EXPECT_EQ(w->GrabarGIF1->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));

    // The new key captures, once.
    w->Copiaralportapapeles1->trigger();
    w->Consonido1->setChecked(false);
    const int count = SharedState().CaptureCount;
    ASSERT_TRUE(Xdotool({"key", "ctrl+F11"}));
    EXPECT_TRUE(WaitUntil([&] { return SharedState().CaptureCount == count + 1 && !closer.seen.empty(); }));
    Settle(300);
    EXPECT_EQ(SharedState().CaptureCount, count + 1);
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Captura realizada");

    // The two keys trade places: both still held, each for its new job.
    setKeysInTheDialog({QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11)},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_F11)});
    EXPECT_EQ(closer.seen.size(), 1u);
    EXPECT_FALSE(otherCanGrab(XK_F11, kCtrl));
    EXPECT_FALSE(otherCanGrab(XK_F11, kCtrl | kShift));
    EXPECT_EQ(stored("HotKey"), "Ctrl+Shift+F11");
    EXPECT_EQ(stored("RecordHotKey"), "Ctrl+F11");
    ASSERT_TRUE(Xdotool({"key", "ctrl+shift+F11"}));
    EXPECT_TRUE(WaitUntil([&] { return SharedState().CaptureCount == count + 2 && closer.seen.size() == 2; }));
}

// A key another program holds is refused with the reason; the keys held
// before are still held, and the file keeps them.
TEST_F(FrmMainHotKeysTest, AKeyAnotherProgramHoldsIsRefusedAndTheOldKeysKept)
{
    ASSERT_TRUE(other.grabKey(XK_F10, kCtrl));
    MessageBoxAnswerer closer;
    setKeysInTheDialog({QKeyCombination(Qt::ControlModifier, Qt::Key_F10)},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F11)});
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].title, "Hot-key no activada");
    EXPECT_EQ(closer.seen[0].text,
        "No se pudo registrar la hot-key CTRL+F10 porque está siendo usada por otra aplicación.");
    EXPECT_EQ(closer.seen[0].owner, w->dialogs()->FrmOpciones);
    other.ungrabKey(XK_F10, kCtrl);

    EXPECT_FALSE(otherCanGrab(XK_F12, kCtrl));
    EXPECT_FALSE(otherCanGrab(XK_F12, kCtrl | kShift));
    EXPECT_TRUE(otherCanGrab(XK_F11, kCtrl | kShift));
    EXPECT_EQ(stored("HotKey"), "<none>");
    EXPECT_EQ(stored("RecordHotKey"), "<none>");
    EXPECT_EQ(w->CTRLF12paracapturar1->text(), "- Usar CTRL+F12 para capturar -");

    // A key that never reaches a program: told so, nothing changes either.
    closer.seen.clear();
    setKeysInTheDialog({QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_F3)}, {});
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text,
        "No se pudo registrar la hot-key CTRL+ALT+F3 porque no es una tecla que se pueda usar (no existe, o el "
        "sistema la reserva, como CTRL+ALT+F1 a F12 para cambiar de consola).");
    EXPECT_FALSE(otherCanGrab(XK_F12, kCtrl));
    EXPECT_EQ(stored("HotKey"), "<none>");

    // The dialog opens again on the keys held, not on those refused.
    TFrmOpciones* d = w->dialogs()->FrmOpciones;
    QKeySequence shown;
    test::WhenModal(d, [&] {
        shown = d->HotKeyCapturar->keySequence();
        d->reject();
    });
    w->Opcionesmenu->trigger();
    EXPECT_EQ(shown, QKeySequence(Qt::CTRL | Qt::Key_F12));
}

} // namespace
} // namespace lv
