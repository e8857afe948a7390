#include "capture/CaptureTypes.h"

namespace lv {

namespace {

QString fromView(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString extensionFor(OutputFormat format)
{
    return fromView(namesOf(format).extension);
}

QString settingsNameFor(OutputFormat format)
{
    return fromView(namesOf(format).settingsName);
}

std::optional<OutputFormat> formatFromSettingsName(const QString& name)
{
    for (const auto& names : kOutputFormats) {
        if (name == fromView(names.settingsName))
            return names.format;
    }
    return std::nullopt;
}

} // namespace lv
