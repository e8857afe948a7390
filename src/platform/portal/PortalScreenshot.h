#pragma once
// One non-interactive call of org.freedesktop.portal.Screenshot: the portal
// answers with a Request whose Response signal names the file it wrote.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <exception>
#include <functional>

class QDBusPendingCallWatcher;

namespace lv {

inline constexpr const char* kScreenshotInterface = "org.freedesktop.portal.Screenshot";

// Whether the session bus has a desktop portal that offers Screenshot (the
// portal is started when it is not running yet).
bool PortalOffersScreenshot();

// The outcome: the URI of the picture's file, or why there is none (a
// DesktopError).
struct ScreenshotAnswer {
    QString uri;
    std::exception_ptr error;
};

// Starts the call at once; `answered` is called exactly once, from the event
// loop. Deleting the object before then cancels the call (the portal's
// question, if it shows one, is closed) and `answered` is not called.
class PortalScreenshot final : public QObject {
    Q_OBJECT
public:
    explicit PortalScreenshot(std::function<void(ScreenshotAnswer)> answered, QObject* parent = nullptr);
    ~PortalScreenshot() override;

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    void onCalled(QDBusPendingCallWatcher* call);
    void listen(const QString& handle);
    void stopListening();
    void closeRequest();
    void answer(ScreenshotAnswer result);

    std::function<void(ScreenshotAnswer)> answered_;
    QString handle_;
    QTimer timeout_;
    bool done_ = false;
};

} // namespace lv
