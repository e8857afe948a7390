#pragma once
// Requests to end the program that come as Unix signals: SIGTERM when the
// session ends or someone runs `kill`, SIGINT from Ctrl+C in a terminal, SIGHUP
// when that terminal goes away. Left to their default action they end the
// program on the spot and the settings are never written; here each one is
// handed to the event loop as a Qt signal, so the program can close its window
// the normal way.
#include <QObject>

class QSocketNotifier;

namespace lv {

class TerminationRequests : public QObject {
    Q_OBJECT
public:
    // Catches the three signals for the lifetime of the object. Only one
    // object may exist at a time; the signal handler has no other way to find it.
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override; // gives the signals back their default action

    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

signals:
    // Emitted from the event loop, once per signal received.
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lv
