#pragma once
// Tests of the program's main window, started as the program starts it.
#include "app/AppWindows.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"
#include "support/qt/Wait.h"

#include <QFile>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lv::test {

// showMainWindow starts the windows on a settings file that says it is not
// the first run (the quick help would wait for a click) and waits for the
// first activation, which applies that file.
class MainWindowTest : public ::testing::Test {
protected:
    void showMainWindow(const QPoint& at)
    {
        ini = SettingsFilePath();
        QFile::remove(ini);
        WritePrivateProfileString(QStringLiteral("General"), QStringLiteral("FirstRun"), QStringLiteral("0"), ini);
        windows = std::make_unique<TAppWindows>();
        w = &windows->FrmMain;
        w->move(at);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(WaitUntil([this] { return w->isActiveWindow(); }));
        Settle();
    }

    void TearDown() override
    {
        windows.reset();
        if (!ini.isEmpty())
            QFile::remove(ini);
    }

    QString ini;
    std::unique_ptr<TAppWindows> windows;
    TFrmMain* w = nullptr;
};

} // namespace lv::test
