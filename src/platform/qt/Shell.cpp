#include "platform/qt/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace lv {

namespace {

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
    return QDesktopServices::openUrl(url);
}

} // namespace lv
