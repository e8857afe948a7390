#pragma once
// A plain window of one colour to put beneath the window under test: what
// shows through a hole or a shape is the backdrop's colour.
#include <QColor>
#include <QPainter>
#include <QWidget>

namespace lv::test {

// A solid window that counts the mouse presses it receives. Bypassed keeps
// the window manager (if any) out of its way; Managed lets the window
// manager frame and stack it like any other program's window.
class Backdrop : public QWidget {
public:
    enum class Manager { Bypassed, Managed };
    explicit Backdrop(QColor color, Manager manager = Manager::Bypassed)
        : QWidget(nullptr, manager == Manager::Bypassed ? Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                                        : Qt::FramelessWindowHint)
        , color_(color)
    {
    }
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }

private:
    QColor color_;
};

} // namespace lv::test
