#pragma once
// Waits for the Response of one org.freedesktop.portal.Request, the events
// of the waiting thread flowing meanwhile (a recording's thread has no
// event loop of its own).
#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>

namespace lv {

// The portal's Response codes.
inline constexpr uint kPortalResponseSuccess = 0;
inline constexpr uint kPortalResponseCancelled = 1;

class PortalResponseWaiter final : public QObject {
    Q_OBJECT
public:
    PortalResponseWaiter() = default;
    ~PortalResponseWaiter() override;

    // Listens to the Request at `handle` (before the call that makes it:
    // the answer may come first), or there instead of where it listened.
    void listen(const QString& handle);
    // False when nothing came within `timeoutMs`, or before `giveUp` turned
    // true (looked at a few times a second); the Request is closed then (its
    // question taken off the screen).
    bool wait(int timeoutMs, const std::atomic<bool>& giveUp);

    bool answered() const { return answered_; }
    uint response() const { return response_; }
    const QVariantMap& results() const { return results_; }

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void stop();

    QString handle_;
    QEventLoop loop_;
    bool answered_ = false;
    uint response_ = kPortalResponseCancelled;
    QVariantMap results_;
};

// How a call answered through a Request ended.
struct PortalAnswer {
    enum class Outcome {
        Answered, // `response` and `results` hold the Response
        Failed,   // the call itself failed: `reply` is its error
        TimedOut, // no Response in time (the Request closed)
        GivenUp,  // the caller gave up first (the Request closed)
    };
    Outcome outcome = Outcome::TimedOut;
    QDBusMessage reply;
    uint response = kPortalResponseCancelled;
    QVariantMap results;
};

// Calls `method` of the portal's `interface` with `arguments` and then
// `options` (a handle_token added), and waits for its Response, `timeoutMs`
// at most, or until `giveUp` turns true. The call itself may take
// `callTimeoutMs`.
PortalAnswer CallThroughRequest(const char* interface, const QString& method, QVariantList arguments,
    QVariantMap options, int callTimeoutMs, int timeoutMs, const std::atomic<bool>& giveUp);

} // namespace lv
