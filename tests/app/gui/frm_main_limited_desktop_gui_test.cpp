// The window on a desktop that offers neither global keys nor following
// another window: each key is reported once, with that reason (no other
// program is to blame), the window goes on without it, and following is
// not offered.
#include "app/FrmMain.h"
#include "capture/AppPaths.h"
#include "desktop/UnreadableDesktop.h"
#include "support/widgets/MessageBoxes.h"

#include <QAction>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace lv {
namespace {

QString keyWarning(const char* keyName)
{
    return QStringLiteral(
        "No se pudo registrar la hot-key %1 porque este escritorio no deja que los programas usen teclas globales.")
        .arg(QLatin1String(keyName));
}

TEST(FrmMainLimitedDesktop, KeysAreReportedAndFollowingIsNotOffered)
{
    QFile::remove(SettingsFilePath()); // the default keys
    TUnreadableDesktop desktop(DesktopFailure::NoDesktop, "no desktop in this test");
    test::MessageBoxAnswerer closer;
    TFrmMain w(desktop);

    ASSERT_EQ(closer.seen.size(), 2u);
    for (const auto& [box, keyName] : {std::pair{closer.seen[0], "CTRL+F12"}, {closer.seen[1], "CTRL+SHIFT+F12"}}) {
        SCOPED_TRACE(keyName);
        EXPECT_EQ(box.title, QStringLiteral("Hot-key no activada"));
        EXPECT_EQ(box.text, keyWarning(keyName));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
    // Asking again fails quietly, as a key another program holds does.
    EXPECT_FALSE(w.grabHotKey());
    EXPECT_FALSE(w.grabRecordHotKey(QKeyCombination(Qt::ControlModifier, Qt::Key_F11)));

    EXPECT_FALSE(w.Mantenerposicin1->isEnabled());
    w.Mantenerposicin1->setChecked(true); // as a click on the item would leave it
    w.Mantenerposicin1Click();
    EXPECT_FALSE(w.TimerPos->isActive());
    EXPECT_FALSE(w.Mantenerposicin1->isChecked());
    EXPECT_EQ(closer.seen.size(), 2u);
}

} // namespace
} // namespace lv
