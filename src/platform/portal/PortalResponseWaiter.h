#pragma once
// Waits for the Response of one org.freedesktop.portal.Request, the events
// of the waiting thread flowing meanwhile (a recording's thread has no
// event loop of its own).
#include <QEventLoop>
#include <QObject>
#include <QString>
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

} // namespace lv
