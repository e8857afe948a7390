#include "platform/qt/Shell.h"

#include "platform/qt/HandOff.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace lv {

namespace {

// How long the opener has to fail. It fails within a fraction of a second
// when it knows no program for the file; one that runs the program itself
// (no desktop it knows of) is still running afterwards.
constexpr std::chrono::milliseconds kOpenerWait{3000};

// "mailto:", "https:", "file:": a scheme of two letters or more, so that no
// path is taken for a URL by mistake.
bool hasUrlScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

bool ShellOpen(const QString& pathOrUrl)
{
    if (pathOrUrl.isEmpty() || qGuiApp == nullptr)
        return false;
    QUrl url;
    if (hasUrlScheme(pathOrUrl) && !QFileInfo::exists(pathOrUrl)) {
        url = QUrl(pathOrUrl, QUrl::TolerantMode);
        if (!url.isValid())
            return false;
    } else {
        const QFileInfo file(pathOrUrl);
        if (!file.exists())
            return false;
        // A file: URL never reaches the opener as an option ("-x").
        url = QUrl::fromLocalFile(file.absoluteFilePath());
    }
    // xdg-open says whether it found a program; Qt's own launch of it does
    // not. Without it, Qt looks for another opener (a browser at least) and
    // says only whether it found one.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    return RunHandOff(opener, {url.toEncoded()}, kOpenerWait).succeeded();
}

} // namespace lv
