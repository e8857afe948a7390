#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

using lv::cli::TerminalSafe;
using namespace std::string_literals;

// What a window title or a folder may hold must not steer the terminal that
// shows it: every control character, C0, DEL or C1, prints as "?".
TEST(TerminalText, ControlCharactersPrintAsQuestionMarks)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"/tmp/capturas/Editor 1.jpg", "/tmp/capturas/Editor 1.jpg"},
        {"a\x1b[2J\x1b]0;title\x07z", "a?[2J?]0;title?z"},
        {"line\nbreak\rback\ttab", "line?break?back?tab"},
        {"\x01\x1f\x7f", "???"},
        {"nul\0end"s, "nul?end"},
        {"csi \xC2\x9B" "31m nel \xC2\x85", "csi ?31m nel ?"},              // C1 in UTF-8
        {"a\xC3\xB1o \xC2\xA0 \xE6\xBC\xA2 \xF0\x9F\x93\xB7", "a\xC3\xB1o \xC2\xA0 \xE6\xBC\xA2 \xF0\x9F\x93\xB7"}, // printable
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerminalSafe(c.in), c.out) << c.in;
}
