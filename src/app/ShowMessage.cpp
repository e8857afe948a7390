/*
 * Maps the program's icon kind to Qt's and shows the text in a box with an OK button.
 */
#include "app/ShowMessage.h"

#include <QMessageBox>

namespace lv {

void ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text)
{
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::Question: boxIcon = QMessageBox::Question; break;
    }
    QString shown = text;
    // Done on a copy, as the caller's text is const.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(boxIcon, title, shown, QMessageBox::Ok, parent);
    // Returns once the box is closed; meanwhile a nested event loop runs, so timers and sockets go
    // on firing.
    box.exec();
}

} // namespace lv
