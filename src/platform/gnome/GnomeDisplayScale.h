#pragma once
// How many physical pixels GNOME Shell gives each logical one of its
// layout, from mutter's own account of its monitors
// (org.gnome.Mutter.DisplayConfig): what XWayland's root window does not
// tell, when the desktop is laid out in logical pixels (a HiDPI monitor at
// scale 2, fractional scaling).
#include <QRect>

namespace lv {

// The scale of the monitor that shows most of `area` (the layout's
// coordinates); 1 where the layout is in physical pixels already, or
// mutter does not answer (another desktop). Asked of mutter at most once a
// second.
double GnomeScaleOf(const QRect& area);

} // namespace lv
