// The window on a desktop without global keys that binds keys to commands
// itself: the user is asked once, the answer is kept, and with a yes both
// keys of the settings file are bound to this program's --capture and
// --record at every start; with a no, or where the desktop refuses, each
// key's warning says why it is not active.
#include "app/FrmMain.h"
#include "app/MainDialogs.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "desktop/DesktopKeyBinding.h"
#include "desktop/UnreadableDesktop.h"
#include "dialogs/FrmOpciones.h"
#include "support/widgets/MessageBoxes.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeySequenceEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace lv {
namespace {

// A desktop that keeps what it is asked to bind, and may refuse.
class StandInBinding final : public IDesktopKeyBinding {
public:
    // One recorded request. The title is not kept, so these tests make no claim about it.
    struct Call {
        QString id;
        QKeyCombination key;
        QStringList command;
    };
    // This name reaches the user: the question and the refusal texts below are expected to say
    // "sway".
    QString desktopName() const override { return QStringLiteral("sway"); }
    // The call is recorded before the refusal is looked at, so a refused attempt counts in calls
    // too. The returned line is what the window shows in its information box after a yes.
    QString bind(const QString& id, const QString& /*title*/, QKeyCombination key, const QStringList& command) override
    {
        calls.push_back({id, key, command});
        // The same detail text goes with every kind of failure, so the texts expected for each
        // kind show whether the window passes it on or leaves it out.
        if (refusal)
            throw KeyBindingError(*refusal, "swaymsg: unable to connect");
        return QStringLiteral("bindsym %1").arg(id);
    }
    std::vector<Call> calls;
    // Empty means that every key is accepted; once set, every bind throws until it is reset.
    std::optional<KeyBindingFailure> refusal;
};

// Falls back to "unset", so a question that was never answered can be told from a stored "0" or
// "1".
QString answerInFile()
{
    return GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("HotKeyEnEscritorio"), QStringLiteral("unset"),
        SettingsFilePath());
}

// The settings file is removed before and after each test, so each starts as a first run with the
// default keys unless it writes its own. The desktop and the binding are members and so outlive
// the windows the tests build on them, which lets one test start several windows in turn.
class FrmMainDesktopBinding : public testing::Test {
protected:
    void SetUp() override { QFile::remove(SettingsFilePath()); }
    void TearDown() override { QFile::remove(SettingsFilePath()); }
    TUnreadableDesktop desktop_{DesktopFailure::WaylandDesktop, "a Wayland desktop in this test"};
    StandInBinding binding_;
};

TEST_F(FrmMainDesktopBinding, AYesIsKeptAndTheKeysOfTheSettingsAreBoundAtEveryStart)
{
    // Only the capture key is written; the recording key stays at its default, which the question
    // shows as CTRL+SHIFT+F12.
    WritePrivateProfileString(QStringLiteral("General"), QStringLiteral("HotKey"), QStringLiteral("Ctrl+Alt+K"),
        SettingsFilePath());
    {
        // Must exist before the window: the constructor itself asks the question and shows the
        // boxes.
        test::MessageBoxAnswerer yes(QMessageBox::Yes);
        TFrmMain w(desktop_, nullptr, &binding_);
        ASSERT_EQ(yes.seen.size(), 2u);
        EXPECT_EQ(yes.seen[0].title, QStringLiteral("Lentevisor"));
        EXPECT_EQ(yes.seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(yes.seen[0].text,
            QStringLiteral("Este escritorio no deja que los programas usen teclas globales.\n\n"
                           "¿Quieres que CTRL+ALT+K capture y CTRL+SHIFT+F12 grabe un GIF de todos modos? "
                           "Lentevisor asociará esas teclas a sus acciones en la configuración de sway."));
        // Where the desktop forgets its bindings: the lines that keep them.
        EXPECT_EQ(yes.seen[1].icon, QMessageBox::Information);
        // The box ends with what bind returned for the two keys, one per line, in the order they
        // were bound.
        EXPECT_TRUE(yes.seen[1].text.endsWith(
            QStringLiteral("\n\nbindsym lentevisor-capture\nbindsym lentevisor-record")))
            << yes.seen[1].text.toStdString();
    }
    EXPECT_EQ(answerInFile(), QStringLiteral("1"));
    const QString program = QCoreApplication::applicationFilePath();
    // Calls pile up over the starts, so `from` is the index of the first call of the start being
    // checked: 0 expects two calls in all, 2 expects four. An ASSERT that fails in here leaves
    // only the lambda, not the test.
    const auto expectBound = [&](std::size_t from) {
        ASSERT_EQ(binding_.calls.size(), from + 2);
        EXPECT_EQ(binding_.calls[from].id, QStringLiteral("lentevisor-capture"));
        EXPECT_EQ(binding_.calls[from].key, QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
        EXPECT_EQ(binding_.calls[from].command, (QStringList{program, QStringLiteral("--capture")}));
        EXPECT_EQ(binding_.calls[from + 1].id, QStringLiteral("lentevisor-record"));
        EXPECT_EQ(binding_.calls[from + 1].key, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
        EXPECT_EQ(binding_.calls[from + 1].command, (QStringList{program, QStringLiteral("--record")}));
    };
    expectBound(0);

    // The next start asks nothing and binds again.
    test::MessageBoxAnswerer none;
    TFrmMain again(desktop_, nullptr, &binding_);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(none.seen.empty()) << none.seen.front().text.toStdString();
    expectBound(2);
}

TEST_F(FrmMainDesktopBinding, ANoIsKeptAndTheWarningsSayWhy)
{
    // Takes just the warnings, without the question, so it serves both the first start and the
    // later one. CTRL+F12 is the capture key when the file names none.
    const auto expectWarnings = [](const std::vector<test::SeenBox>& boxes) {
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& [box, keyName] : {std::pair{boxes[0], "CTRL+F12"}, {boxes[1], "CTRL+SHIFT+F12"}}) {
            EXPECT_EQ(box.title, QStringLiteral("Hot-key no activada"));
            EXPECT_EQ(box.text, QStringLiteral("No se pudo registrar la hot-key %1 porque este escritorio no deja que "
                                               "los programas usen teclas globales.")
                                    .arg(QLatin1String(keyName)));
        }
    };
    {
        test::MessageBoxAnswerer no(QMessageBox::No);
        TFrmMain w(desktop_, nullptr, &binding_);
        // Guards seen[0] and the begin() + 1 below, which need at least one box.
        ASSERT_GE(no.seen.size(), 1u);
        EXPECT_EQ(no.seen[0].icon, QMessageBox::Question);
        // The first box was the question; the other two must be the warnings, one for each key.
        expectWarnings({no.seen.begin() + 1, no.seen.end()});
    }
    EXPECT_EQ(answerInFile(), QStringLiteral("0"));
    test::MessageBoxAnswerer ok;
    TFrmMain again(desktop_, nullptr, &binding_);
    // No question this time, so the whole list is the two warnings.
    expectWarnings(ok.seen);
    // Covers both starts: after a no, bind is not even tried.
    EXPECT_TRUE(binding_.calls.empty());
}

TEST_F(FrmMainDesktopBinding, ARefusalIsReportedWithTheDesktopsReason)
{
    // A yes already in the file: the window goes straight to binding, and each box seen below is a
    // refusal.
    WritePrivateProfileString(QStringLiteral("General"), QStringLiteral("HotKeyEnEscritorio"), QStringLiteral("1"),
        SettingsFilePath());
    struct Case {
        KeyBindingFailure failure;
        QString text; // %1 the key
    };
    const Case cases[] = {
        {KeyBindingFailure::Refused,
            QStringLiteral("No se pudo registrar la hot-key %1 en sway: el escritorio rechazó el atajo.\n"
                           "swaymsg: unable to connect")},
        {KeyBindingFailure::KeyWithoutName,
            QStringLiteral("No se pudo registrar la hot-key %1 en sway: el escritorio no tiene nombre para esa tecla.")},
        {KeyBindingFailure::ProgramPath,
            QStringLiteral("No se pudo registrar la hot-key %1 en sway: la ruta del programa tiene caracteres que un "
                           "atajo de sway no admite.\nswaymsg: unable to connect")},
    };
    for (const Case& c : cases) {
        binding_.refusal = c.failure;
        test::MessageBoxAnswerer ok;
        TFrmMain w(desktop_, nullptr, &binding_);
        // Two boxes: the refusal of the first key does not keep the second from being reported.
        ASSERT_EQ(ok.seen.size(), 2u);
        EXPECT_EQ(ok.seen[0].title, QStringLiteral("Hot-key no activada"));
        EXPECT_EQ(ok.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(ok.seen[0].text, c.text.arg(QStringLiteral("CTRL+F12")));
        EXPECT_EQ(ok.seen[1].text, c.text.arg(QStringLiteral("CTRL+SHIFT+F12")));
    }
}

// Keys changed in the options dialog: where the user let the desktop bind
// them, they are bound again in place of the old ones; where not, the user
// is told they are kept for the desktop's own keys. Either way the file and
// the menu have them.
TEST_F(FrmMainDesktopBinding, KeysChangedInTheOptionsDialogGoToTheDesktop)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QKeyCombination ctrlAltJ{Qt::ControlModifier | Qt::AltModifier, Qt::Key_J};
    // The first character picks the round: '1' a stored yes, '0' a stored no, 'r' a stored yes
    // whose later binding is refused.
    for (const char* answer : {"1", "0", "refused"}) {
        SCOPED_TRACE(answer);
        binding_.refusal.reset();
        QFile::remove(SettingsFilePath());
        WritePrivateProfileString(QStringLiteral("General"), QStringLiteral("HotKeyEnEscritorio"),
            *answer == '0' ? QStringLiteral("0") : QStringLiteral("1"), SettingsFilePath());
        test::MessageBoxAnswerer closer;
        TFrmMain w(desktop_, nullptr, &binding_);
        TMainDialogs dialogs(&w, w.MostrarGuardarMsg, w.Ultimacaptura1, w.btn_abrirCarp);
        w.setDialogs(&dialogs, nullptr);
        // Forgets what the start itself did (two bindings after a yes, two warnings after a no),
        // so the counts below belong to the dialog alone.
        binding_.calls.clear();
        closer.seen.clear();
        // Set only after the window has started, so that its first bindings succeed and just the
        // rebinding fails.
        if (*answer == 'r')
            binding_.refusal = KeyBindingFailure::Refused;

        TFrmOpciones& d = *dialogs.FrmOpciones;
        d.show();
        d.HotKeyCapturar->clear();
        QTest::keyClick(d.HotKeyCapturar, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
        d.BitBtn1->click();
        EXPECT_FALSE(d.isVisible());
        if (*answer == '1') {
            EXPECT_TRUE(closer.seen.empty());
            // Both keys are bound again, though only the capture key was changed.
            ASSERT_EQ(binding_.calls.size(), 2u);
            EXPECT_EQ(binding_.calls[0].id, QStringLiteral("lentevisor-capture"));
            EXPECT_EQ(binding_.calls[0].key, ctrlAltJ);
            EXPECT_EQ(binding_.calls[0].command, QStringList({program, QStringLiteral("--capture")}));
            EXPECT_EQ(binding_.calls[1].id, QStringLiteral("lentevisor-record"));
            EXPECT_EQ(binding_.calls[1].key, QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
        } else if (*answer == 'r') {
            // Kept all the same, but the user learns the keys do nothing yet.
            ASSERT_EQ(closer.seen.size(), 1u);
            // One box here, where a refusal at the start gives one for each key; it names the
            // changed capture key.
            EXPECT_EQ(closer.seen[0].icon, QMessageBox::Warning);
            EXPECT_EQ(closer.seen[0].title, QStringLiteral("Hot-key no activada"));
            EXPECT_TRUE(closer.seen[0].text.startsWith(
                QStringLiteral("No se pudo registrar la hot-key CTRL+ALT+J en sway: el escritorio rechazó el atajo.")))
                << closer.seen[0].text.toStdString();
        } else {
            EXPECT_TRUE(binding_.calls.empty());
            ASSERT_EQ(closer.seen.size(), 1u);
            EXPECT_EQ(closer.seen[0].icon, QMessageBox::Information);
            EXPECT_EQ(closer.seen[0].text,
                QStringLiteral("Este escritorio no deja que los programas usen teclas globales: CTRL+ALT+J y "
                               "CTRL+SHIFT+F12 quedan guardadas para cuando el escritorio las asocie a "
                               "\"lentevisor --capture\" y \"lentevisor --record\"."));
        }
        // Checked in every round, the refused one included. The file keeps the form "Ctrl+Alt+J",
        // while the menu and the boxes show it in capitals.
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("General"), QStringLiteral("HotKey"), {}, SettingsFilePath()),
            QStringLiteral("Ctrl+Alt+J"));
        EXPECT_EQ(w.CTRLF12paracapturar1->text(), QStringLiteral("- Usar CTRL+ALT+J para capturar -"));
    }
}

} // namespace
} // namespace lv
