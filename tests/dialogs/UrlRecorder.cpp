#include "UrlRecorder.h"

#include <QDesktopServices>

namespace lv::test {

UrlRecorder::UrlRecorder()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "handle");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "handle");
}

UrlRecorder::~UrlRecorder()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void UrlRecorder::handle(const QUrl& url)
{
    urls.push_back(url);
}

} // namespace lv::test
