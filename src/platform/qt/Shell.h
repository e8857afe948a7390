#pragma once
// Hands a file, a folder or a URL (mailto:, http:) to the desktop's default
// application.
#include <QString>

namespace lv {

// A local path (absolute, or relative to the current directory) is opened as a
// file or folder; text that starts with a URL scheme ("mailto:...") is opened
// as that URL. The argument is passed as one argument, never through a shell.
// The desktop's opener (xdg-open) is given a few seconds to say whether it
// found a program for it; the windows repaint meanwhile. False when there is
// nothing to open (an empty argument, a path that does not exist), or no
// opener could be started, or the opener found no program that takes it.
bool ShellOpen(const QString& pathOrUrl);

} // namespace lv
