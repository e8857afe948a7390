#pragma once
// Waiting for the window system without hanging, a plain window to put
// beneath the viewfinder, and the main window started as the program starts it.
#include "app/AppWindows.h"
#include "capture/AppPaths.h"
#include "capture/PrivateProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lv::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void settle(int ms = 150)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A solid window that counts the mouse presses it receives.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QColor color) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), color_(color) {}
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }

private:
    QColor color_;
};

// Runs xdotool; true when it succeeds.
inline bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Tests of the main window. showMainWindow starts it on a settings file that
// says it is not the first run (the quick help would wait for a click) and
// waits for its first activation, which applies that file.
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
        ASSERT_TRUE(waitUntil([this] { return w->isActiveWindow(); }));
        settle();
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
