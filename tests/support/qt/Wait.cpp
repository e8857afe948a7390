#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace lv::test {

namespace {

// One turn of the loop; the short sleep leaves the CPU to the X server and
// the window manager, which we are usually waiting for.
void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        turn();
    }
    return true;
}

void Settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        turn();
}

} // namespace lv::test
