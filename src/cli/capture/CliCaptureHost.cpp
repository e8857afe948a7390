#include "cli/capture/CliCaptureHost.h"

#include "cli/TerminalText.h"

#include <QStringList>

#include <cstdio>
#include <string>

namespace lv::cli {

namespace {

// The command line speaks English, like its help.
QString englishText(const TCaptureFailure& failure, const CaptureOptions& options)
{
    switch (failure.kind) {
    case TCaptureFailure::Kind::DiskFull: // told by a recording only, which words its own
    case TCaptureFailure::Kind::SaveFailed:
        if (options.output) // the folder is our private one: name the user's file
            return *options.output == kStandardStream
                ? QStringLiteral("cannot save the capture for standard output")
                : QStringLiteral("cannot save the capture as \"%1\"").arg(QString::fromLocal8Bit(*options.output));
        return QStringLiteral("cannot save the capture into the captures folder \"%1\": check that the folder "
                              "exists and can be written to")
            .arg(failure.folder);
    case TCaptureFailure::Kind::NameTooLong:
        return QStringLiteral("cannot save the capture: the file name would be too long; shorten the name pattern "
                              "(--pattern)");
    case TCaptureFailure::Kind::Desktop:
        return QStringLiteral("cannot capture the screen: ") + failure.detail;
    case TCaptureFailure::Kind::Other: break;
    }
    return failure.detail;
}

} // namespace

QRect CliCaptureHost::holeOnScreen() const
{
    return {options_.x, options_.y, options_.width, options_.height};
}

void CliCaptureHost::captureFailed(const TCaptureFailure& failure)
{
    failed_ = true;
    // Line breaks are "\r\n"; every other control character (a folder's,
    // say) is shown as "?".
    const QStringList parts = englishText(failure, options_).split(QStringLiteral("\r\n"));
    std::string lines;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            lines += '\n';
        lines += TerminalSafe(parts[i].toLocal8Bit().toStdString());
    }
    std::fprintf(stderr, "lentevisor-cli: %s\n", lines.c_str());
}

} // namespace lv::cli
