#pragma once
// What the dialogs hand to the desktop: the file: and mailto: URLs they open
// with ShellOpen, which goes through QDesktopServices' URL handlers.
#include <QObject>
#include <QUrl>

#include <vector>

namespace lv::test {

// While it lives, takes the file: and mailto: URLs the program hands to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    std::vector<QUrl> urls;

public slots:
    void handle(const QUrl& url);
};

} // namespace lv::test
