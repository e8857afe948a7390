#pragma once
// The wait before a capture the user asked for with a delay ("Retardo"): time
// to open a menu or bring up a tooltip in another program, which then is on
// the screen when the capture is taken. A count-down, one step a second, that
// ends in the capture or is cancelled.
#include <QObject>
#include <QTimer>

#include <array>

namespace lv {

class TCaptureDelay : public QObject {
    Q_OBJECT
public:
    // The delays the window offers, in seconds; 0 is none.
    static constexpr std::array<int, 4> kChoices{0, 3, 5, 10};

    explicit TCaptureDelay(QObject* parent = nullptr);

    // Starts counting down from `seconds` (more than 0): tick(seconds) at
    // once, then tick every second, then elapsed().
    void start(int seconds);
    // Stops a count-down that runs; nothing happens otherwise.
    void cancel();
    bool counting() const { return timer_.isActive(); }

signals:
    // Seconds left before the capture.
    void tick(int remaining);
    // Time is up: the capture is due now.
    void elapsed();
    void cancelled();

private:
    void step();

    QTimer timer_;
    int remaining_ = 0;
};

} // namespace lv
