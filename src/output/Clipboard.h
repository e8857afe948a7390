#pragma once
// Clipboard output: the capture as an image on the X clipboard.
#include "platform/Bitmap.h"

namespace lv {

// Replaces the clipboard contents with a copy of `bitmap` (any pixel format);
// an empty bitmap empties the clipboard. The bitmap is not changed. Raises
// Error("Cannot open clipboard") when there is no clipboard to write to (no
// application object, not on X11, or not called from the application's thread).
void CopyBitmapToClipboard(const Bitmap& bitmap);

} // namespace lv
