#pragma once
// Hands a file, a folder or a URL (mailto:, http:) to the desktop's default
// application.
#include <QString>

namespace lv {

// A local path (absolute, or relative to the current directory) is opened as a
// file or folder; text that starts with a URL scheme ("mailto:...") is opened
// as that URL. The argument is passed as one argument, never through a shell.
// False when there is nothing to open (an empty argument, a path that does not
// exist) or no program could be started.
bool ShellOpen(const QString& pathOrUrl);

} // namespace lv
