#include "app/ServerPosition.h"

#include "platform/x11/ForegroundWindow.h"

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace lv {

unsigned long NativeWindowId(const QWidget& widget)
{
    const QWindow* window = widget.windowHandle();
    return window ? static_cast<unsigned long>(window->winId()) : static_cast<unsigned long>(widget.winId());
}

QPoint ServerTopLeft(const QWidget& widget)
{
    const QRect r = WindowOuterRect(NativeWindowId(widget));
    return r.isEmpty() ? widget.pos() : r.topLeft();
}

void SyncPositionFromServer(QWidget& widget)
{
    // Moving to where the window already is changes nothing on screen; it
    // only gives Qt the right position to start the next move from.
    const QPoint here = ServerTopLeft(widget);
    if (here != widget.pos())
        widget.move(here);
}

} // namespace lv
