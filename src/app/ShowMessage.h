#pragma once
// A modal message box over one of our windows, as the program shows every
// message: its text may come with Windows line ends ("\r\n").
#include "capture/CaptureTypes.h"

#include <QString>

class QWidget;

namespace lv {

void ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text);

} // namespace lv
