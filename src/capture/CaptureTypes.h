#pragma once
// Small value types of the capture and the Qt face of its names.
#include "kinds/CaptureKinds.h"

#include <QString>

#include <optional>

namespace lv {

enum class MessageIcon { Information, Warning, Error, Question };

// ".jpg", ".gif", ".bmp"; empty for the clipboard.
QString ExtensionFor(OutputFormat format);

// The name the settings file keeps for a format: "JPG", "GIF", "BMP", "CLI".
QString SettingsNameFor(OutputFormat format);
// Exact, case-sensitive; anything else gives nothing.
std::optional<OutputFormat> FormatFromSettingsName(const QString& name);

// The same for a recording's format: ".gif", ".webp"; "GIF", "WEBP" (read
// back exactly, as the capture's format is); and what the user sees.
QString ExtensionFor(RecordingFormat format);
QString SettingsNameFor(RecordingFormat format);
std::optional<RecordingFormat> RecordingFormatFromSettingsName(const QString& name);
QString LabelFor(RecordingFormat format);

} // namespace lv
