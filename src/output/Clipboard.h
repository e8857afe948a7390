#pragma once
// Clipboard output: the capture as an image on the X clipboard.
#include "platform/Bitmap.h"

namespace lv {

// Replaces the clipboard contents with a copy of `bitmap` (any pixel format);
// an empty bitmap empties the clipboard. The bitmap is not changed. Raises
// Error("Cannot open clipboard") when there is no clipboard to write to (no
// application object, not on X11, or not called from the application's thread).
void CopyBitmapToClipboard(const Bitmap& bitmap);

// True while the desktop's clipboard holds what this program put there.
bool OwnsClipboard();

// The clipboard of X lives in the program that owns it: what we copied is
// gone once we end. Runs the event loop until another program takes the
// clipboard over (or QCoreApplication::quit()); returns at once when the
// clipboard is not ours.
void ServeClipboardUntilTaken();

} // namespace lv
