#pragma once
// Turns the user's file name pattern into a file name (no folder, no extension).
#include <QDateTime>
#include <QString>
#include <functional>

namespace lv {

// Tokens: %d day, %m month, %a year, %h hour, %s second, %titulo the window
// title, %n the capture number; then every character a file name cannot hold
// on the desktops we save for (/ \ : * ? " < > |) becomes a blank. The
// replacements run one after another in that order, so a "%n" in a title
// becomes the number while a "%d" in a title stays. Reads the clock anew for
// each date or time field and SharedState().CaptureCount.
QString ExpandNamePattern(const QString& pattern, const QString& windowTitle);

// The same with the clock and the capture number given, for callers that fix them.
QString ExpandNamePattern(const QString& pattern, const QString& windowTitle, int captureCount,
    const std::function<QDateTime()>& clock);

} // namespace lv
