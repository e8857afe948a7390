/*
 * Writes an xdg-open script into a temporary folder, puts that folder ahead of the existing PATH,
 * and parses the script's log into URLs on request.
 */
#include "UrlRecorder.h"

#include "support/qt/Files.h"

#include <QFile>
#include <QList>

namespace lv::test {

UrlRecorder::UrlRecorder(const QByteArray& extraScript)
{
    const QByteArray log = QFile::encodeName(dir_.filePath(QStringLiteral("urls")));
    WriteScript(dir_.filePath(QStringLiteral("xdg-open")),
        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n" + extraScript + "\n");
    path_.emplace("PATH", QFile::encodeName(dir_.path()).toStdString() + ":"
            + EnvironmentVariable("PATH").value_or("/usr/bin:/bin"));
}

std::vector<QUrl> UrlRecorder::urls() const
{
    const QString log = dir_.filePath(QStringLiteral("urls"));
    std::vector<QUrl> got;
    // The script creates the log on its first run, so a missing file means no URLs yet.
    if (!QFile::exists(log))
        return got;
    for (const QByteArray& line : ReadFile(log).split('\n'))
        if (!line.isEmpty())
            got.push_back(QUrl::fromEncoded(line));
    return got;
}

} // namespace lv::test
