#pragma once
// What lentevisor-cli prints of texts it does not own (a window title in a
// file name, a folder from the settings file) goes through here first.
#include <string>
#include <string_view>

namespace lv::cli {

// `utf8` with every control character replaced by "?": the C0 ones (newline,
// carriage return, ESC...), DEL, and the C1 ones (U+0080-U+009F, two bytes in
// UTF-8), which some terminals take for the start of an escape sequence. So
// printed text can neither move the cursor, start a sequence, nor break a line.
std::string TerminalSafe(std::string_view utf8);

} // namespace lv::cli
