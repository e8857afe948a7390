#pragma once
// Waiting for the window system without hanging, and a plain window to put
// beneath the viewfinder.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <functional>

namespace lv::test {

// Runs the event loop until `done` holds or `timeoutMs` has passed.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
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

} // namespace lv::test
