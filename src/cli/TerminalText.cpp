/*
 * Copies the text byte by byte with one "?" for each control character, so the result is never
 * longer than the input.
 */
#include "cli/TerminalText.h"

namespace lv::cli {

std::string TerminalSafe(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += '?';
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F
                   && static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
            out += '?';
            // Otherwise the 0x85 of C2 85 would be copied raw after the "?".
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

} // namespace lv::cli
