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

} // namespace lv
