#pragma once
// Small value types of the capture: what is captured and where it goes.
#include <QString>

#include <optional>

namespace lv {

// Which of the three mode buttons is down.
enum class CaptureMode { Frame, FullScreen, ActiveWindow };

// Which radio item of the format group is checked.
enum class OutputFormat { Jpg, Gif, Bmp, Clipboard };

enum class MessageIcon { Information, Warning, Error, Question };

// ".jpg", ".gif", ".bmp"; empty for the clipboard.
QString extensionFor(OutputFormat format);

// The name the settings file keeps for a format: "JPG", "GIF", "BMP", "CLI".
QString settingsNameFor(OutputFormat format);
// Exact, case-sensitive; anything else gives nothing.
std::optional<OutputFormat> formatFromSettingsName(const QString& name);

} // namespace lv
