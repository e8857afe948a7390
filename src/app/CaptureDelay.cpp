#include "app/CaptureDelay.h"

namespace lv {

namespace {

constexpr int kStepMs = 1000;

} // namespace

TCaptureDelay::TCaptureDelay(QObject* parent) : QObject(parent)
{
    // A coarse timer may fire a little early: the seconds shown must not run short.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &TCaptureDelay::step);
}

void TCaptureDelay::start(int seconds)
{
    if (seconds <= 0)
        return;
    remaining_ = seconds;
    timer_.start();
    emit tick(remaining_);
}

void TCaptureDelay::cancel()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    emit cancelled();
}

void TCaptureDelay::step()
{
    if (--remaining_ > 0) {
        emit tick(remaining_);
        return;
    }
    timer_.stop();
    emit elapsed();
}

} // namespace lv
