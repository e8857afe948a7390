#pragma once
// Helpers for tests that drive real X clients: processes run while our event
// loop keeps turning (we may own the clipboard they read), xlogo windows that
// go away with the test, and xwininfo's view of a window.
#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <ostream>

// Readable rectangles in test failures.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace lv::test {

struct ProcessResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end (at most timeoutMs) while processing our events.
ProcessResult run(const QString& program, const QStringList& args, int timeoutMs = 10000);

// Processes events until `done` holds or timeoutMs passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Processes events for ms milliseconds.
void pump(int ms);

// An xlogo window titled `title` (unique among the test's windows), killed
// when the object goes.
class Xlogo {
public:
    Xlogo(const QString& title, const QStringList& args = {});
    ~Xlogo();
    Xlogo(const Xlogo&) = delete;
    Xlogo& operator=(const Xlogo&) = delete;
    unsigned long window() const { return window_; }
    void kill();

private:
    std::unique_ptr<QProcess> process_;
    unsigned long window_ = 0;
};

// xwininfo's absolute rectangle of a window with its X border; with `frame`,
// of the top-level window that holds it (the window manager's frame).
QRect xwininfoRect(unsigned long window, bool frame);

// Keyboard and pointer through xdotool.
void xdotool(const QStringList& args);

} // namespace lv::test
