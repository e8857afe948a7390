#pragma once
// The X server seen from outside, through the X tools (xdotool, xprop,
// xwininfo) run as separate programs: what they report does not come
// through Qt or through the code under test.
#include "Printers.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace lv::test {

// Keyboard, pointer and window commands through xdotool. A failure (with
// xdotool's message) is added to the test and returned as false.
bool Xdotool(const QStringList& args);

// xprop's answer for one property of a window (trimmed; empty when xprop
// cannot say).
QString Xprop(unsigned long window, const char* property);

// A window's place as the server has it: xwininfo's absolute upper-left
// corner and the size inside the X border. Nothing when xwininfo cannot find
// the window (it may have gone on purpose).
std::optional<QRect> ClientRect(unsigned long window);

// xwininfo's absolute rectangle of a window with its X border; with `frame`,
// of the top-level window that holds it (the window manager's frame). Fails
// the test when xwininfo cannot say.
QRect XwininfoRect(unsigned long window, bool frame);

} // namespace lv::test
