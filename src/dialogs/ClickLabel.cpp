/*
 * Turns the label's mouse events into signals, with pressed_ carrying the left press over to its
 * release.
 */
#include "dialogs/ClickLabel.h"

#include <QMouseEvent>

namespace lv {

TClickLabel::TClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click counts like a button's: pressed and released inside the label.
void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    // The base handler calls mousePressEvent(), which sets pressed_ again, so the second release
    // normally emits clicked() too, after doubleClicked().
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace lv
