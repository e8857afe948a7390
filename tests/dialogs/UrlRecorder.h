#pragma once
// What the dialogs hand to the desktop: a stand-in for xdg-open, first on the
// PATH while the recorder lives, that writes down each file: and mailto: URL
// the program opens with ShellOpen, one argument a line.
#include "support/Environment.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>
#include <vector>

namespace lv::test {

class UrlRecorder {
public:
    // extraScript runs after the URL is written down: "exit 3" is an opener
    // that found no program for it.
    explicit UrlRecorder(const QByteArray& extraScript = {});
    UrlRecorder(const UrlRecorder&) = delete;
    UrlRecorder& operator=(const UrlRecorder&) = delete;

    // The URLs handed over so far, in order.
    std::vector<QUrl> urls() const;

private:
    QTemporaryDir dir_;
    std::optional<ScopedEnv> path_;
};

} // namespace lv::test
