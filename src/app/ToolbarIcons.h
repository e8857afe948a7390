#pragma once
// The pictures of the toolbar buttons, drawn by the program itself.
#include <QIcon>

namespace lv {

enum class ToolbarIcon { Folder, Pin, FullScreen, ActiveWindow, Frame, Menu };

QIcon LoadToolbarIcon(ToolbarIcon which);

} // namespace lv
