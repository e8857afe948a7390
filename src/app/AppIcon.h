#pragma once
// The program's icon, the same picture the desktop entry shows.
#include <QIcon>

namespace lv {

// Needs a QGuiApplication.
QIcon AppIcon();

} // namespace lv
