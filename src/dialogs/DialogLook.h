#pragma once
// Fonts and colours the dialogs share, so that their fixed layouts fit.
#include <QColor>
#include <QFont>

namespace lv {

// The dialogs' face font: an 8 point sans serif with the metrics of the
// classic dialog font where one is installed, else the desktop's sans serif.
QFont DialogFont();

// A sans serif face of an exact character height in pixels (headings).
QFont HeadingFont(int pixelSize, bool bold);

// The colour hints and captions use for "desktop colour" text.
inline constexpr QColor kDesktopColour{58, 110, 165};

} // namespace lv
