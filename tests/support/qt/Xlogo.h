#pragma once
// Another program's window on the display: an xlogo, gone with the test.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace lv::test {

// An xlogo window titled `title` (unique among the test's windows; `args`
// go to xlogo, e.g. -geometry), killed when the object goes. The
// constructor waits until the window is visible and fails the test when it
// never is.
class Xlogo {
public:
    explicit Xlogo(const QString& title, const QStringList& args = {});
    ~Xlogo();
    Xlogo(const Xlogo&) = delete;
    Xlogo& operator=(const Xlogo&) = delete;
    unsigned long window() const { return window_; }
    // The window as the X tools take it on their command lines.
    QString id() const { return QString::number(window_); }
    void kill();

private:
    std::unique_ptr<QProcess> process_;
    unsigned long window_ = 0;
};

} // namespace lv::test
