/*
 * Checks how a name pattern, a window title and a capture count become a file name, with a clock
 * passed in where the result depends on time and the count taken from SharedState where the caller
 * gives none.
 */
#include "capture/NamePattern.h"
#include "capture/SharedState.h"

#include <gtest/gtest.h>

using namespace lv;

namespace {
QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

TEST(NamePattern, ExpandsTokensInOrder)
{
    struct Case { const char* pattern; const char* title; int count; const char* expected; };
    // Doubling a percent sign doesn't escape it: %%d keeps the first one and expands %d to 3.
    const Case cases[] = {
        {"%d-%m-%a %h.%m.%s %n", "", 1, "3-7-2007 14.7.5 1"}, // every %m is the month
        {"%titulo - %n", "C:\\Docs\\a.txt - Editor", 4, "C  Docs a.txt - Editor - 4"},
        {"", "x", 1, ""},
        {"%n", "", 1, "1"},
        {"%titulo", "100% %n %d", 12, "100% 12 %d"}, // %n in a title is the number, %d stays
        {"%x 50% %", "", 1, "%x 50% %"},
        {"a/b\\c:d*e?f\"g<h>i|j", "", 1, "a b c d e f g h i j"},
        {"%%d", "", 1, "%3"},
        {"%TITULO %N", "t", 2, "%TITULO %N"}, // case-sensitive
    };
    for (const auto& c : cases) {
        // Minute 37 differs from month 7, so 14.7.5 in the first case proves the second %m isn't
        // the minute.
        const QString got = ExpandNamePattern(QString::fromUtf8(c.pattern), QString::fromUtf8(c.title), c.count,
            [] { return at(2007, 7, 3, 14, 37, 5); });
        EXPECT_EQ(got.toStdString(), c.expected) << c.pattern;
    }
}

TEST(NamePattern, ReadsTheClockForEachField)
{
    // The clock turns midnight between the hour and the second.
    int calls = 0;
    const QString got = ExpandNamePattern("%h.%s", "", 1, [&] {
        ++calls;
        // The pattern has two tokens, yet 23.0 needs the hour from one of the first four readings
        // and the second from a later one.
        return calls <= 4 ? at(2020, 1, 1, 23, 59, 59) : at(2020, 1, 2, 0, 0, 0);
    });
    EXPECT_EQ(got, "23.0"); // two neighbouring moments, as documented
}

TEST(NamePattern, UsesTheRunsCaptureCount)
{
    SharedState().CaptureCount = 0;
    EXPECT_EQ(ExpandNamePattern("%n", "Título de la ventana"), "0");
    SharedState().CaptureCount = 3;
    EXPECT_EQ(ExpandNamePattern("%n", ""), "3");
    // The state outlives this test, so the count goes back to zero for whatever runs next.
    SharedState().CaptureCount = 0;
}
