#pragma once
// One global key held through org.freedesktop.portal.GlobalShortcuts: a
// session of the portal's holding the one shortcut, whose Activated signal
// is the key's press (see PortalGlobalKey.h).
#include "desktop/DesktopBackend.h"

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace lv {

inline constexpr const char* kGlobalShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

class PortalShortcut final : public QObject, public IGlobalKey {
    Q_OBJECT
public:
    PortalShortcut(GlobalKeyName name, QKeyCombination key, std::function<void()> pressed);
    ~PortalShortcut() override;
    PortalShortcut(const PortalShortcut&) = delete;
    PortalShortcut& operator=(const PortalShortcut&) = delete;

    void setKey(QKeyCombination key) override;
    QKeyCombination key() const override { return key_; }
    bool grab() override;
    void release() override;
    bool isGrabbed() const override { return !session_.isEmpty(); }
    GlobalKeyRefusal refusal() const override { return GlobalKeyRefusal::NotConfirmed; }

private slots:
    void onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
        const QVariantMap& options);

private:
    bool openSession();
    bool bind();

    const GlobalKeyName name_;
    QKeyCombination key_;
    std::function<void()> pressed_;
    QString session_; // the portal's session while the key is held
};

} // namespace lv
