/*
 * Converts capture and recording formats to the text used for them, and settings names back to
 * formats. Both directions go through fromView, so a name read is compared with text built just
 * like the text handed out.
 */
#include "capture/CaptureTypes.h"

namespace lv {

namespace {

// The length goes along because a string_view need not end in a null character.
QString fromView(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString ExtensionFor(OutputFormat format)
{
    return fromView(NamesOf(format).extension);
}

QString SettingsNameFor(OutputFormat format)
{
    return fromView(NamesOf(format).settingsName);
}

std::optional<OutputFormat> FormatFromSettingsName(const QString& name)
{
    for (const auto& names : kOutputFormats) {
        if (name == fromView(names.settingsName))
            return names.format;
    }
    // No default is picked here, so the caller can tell an unknown name, such as "jpg" in lower
    // case, from a real format.
    return std::nullopt;
}

QString ExtensionFor(RecordingFormat format)
{
    return fromView(NamesOf(format).extension);
}

QString SettingsNameFor(RecordingFormat format)
{
    return fromView(NamesOf(format).settingsName);
}

std::optional<RecordingFormat> RecordingFormatFromSettingsName(const QString& name)
{
    for (const auto& names : kRecordingFormats) {
        if (name == fromView(names.settingsName))
            return names.format;
    }
    return std::nullopt;
}

QString LabelFor(RecordingFormat format)
{
    return fromView(NamesOf(format).label);
}

} // namespace lv
