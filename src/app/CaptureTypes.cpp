/*
 * Translates output formats to file extensions and settings names, and names back to formats.
 */
#include "app/CaptureTypes.h"

namespace lv {

QString extensionFor(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpg: return QStringLiteral(".jpg");
    case OutputFormat::Gif: return QStringLiteral(".gif");
    case OutputFormat::Bmp: return QStringLiteral(".bmp");
    case OutputFormat::Clipboard: break;
    }
    return {};
}

QString settingsNameFor(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Jpg: return QStringLiteral("JPG");
    case OutputFormat::Gif: return QStringLiteral("GIF");
    case OutputFormat::Bmp: return QStringLiteral("BMP");
    case OutputFormat::Clipboard: break;
    }
    // Reached by Clipboard, whose case only breaks.
    return QStringLiteral("CLI");
}

std::optional<OutputFormat> formatFromSettingsName(const QString& name)
{
    // Searches through settingsNameFor, so both directions always agree; a new format must join
    // this list to be read back.
    for (OutputFormat f : {OutputFormat::Jpg, OutputFormat::Gif, OutputFormat::Bmp, OutputFormat::Clipboard}) {
        if (name == settingsNameFor(f))
            return f;
    }
    return std::nullopt;
}

} // namespace lv
