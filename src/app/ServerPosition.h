#pragma once
// Where the X server has a top-level widget, and putting Qt's idea of it right.
//
// Qt keeps its own copy of a window's position. Under a reparenting window
// manager that copy can go stale: Qt asks the server for the position when the
// window is reparented into its frame, which may be before the manager has
// placed the frame, and no later event corrects it. A modal message box can
// have the same effect. The server's answer is the one to trust.
#include <QPoint>

class QWidget;

namespace lv {

// The X window the widget has now. After a change of the stay-on-top flag
// QWidget::winId() goes on answering the destroyed window's id for a while;
// the QWindow has the new one.
unsigned long NativeWindowId(const QWidget& widget);

// Top-left corner of the window's outer rectangle on the server; Qt's pos()
// when the server does not know the window.
QPoint ServerTopLeft(const QWidget& widget);

// Makes pos() agree with the server without moving the window on screen.
void SyncPositionFromServer(QWidget& widget);

} // namespace lv
