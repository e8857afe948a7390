#pragma once
// The backend of a session whose screen this build cannot read (a Wayland
// desktop without a backend of its own here, or no display at all): it can do
// nothing, and every grab fails with the reason, so that no capture is ever
// saved as if it had worked.
#include "desktop/DesktopBackend.h"

#include <string>
#include <utility>

namespace lv {

class TUnreadableDesktop final : public IDesktopBackend {
public:
    TUnreadableDesktop(DesktopFailure failure, std::string detail)
        : failure_(failure), detail_(std::move(detail)) {}

    QString name() const override { return QStringLiteral("none"); }
    DesktopCapabilities capabilities() const override { return {}; }
    QRect screenRect() override { return {}; }
    QRect primaryMonitorRect() override { return {}; }
    void grab(const QRect& rect, std::function<void(GrabResult)> done) override;
    std::unique_ptr<IFrameSource> openFrameSource(const QRect& area, bool pointer,
        const std::atomic<bool>& stop) override;
    std::optional<DesktopWindow> foregroundWindow() override { return std::nullopt; }
    DesktopWindowId windowUnderPointer() override { return 0; }
    QRect windowOuterRect(DesktopWindowId) override { return {}; }
    bool isWindowViewable(DesktopWindowId) override { return false; }
    std::unique_ptr<IGlobalKey> makeGlobalKey(const GlobalKeyName&, QKeyCombination, std::function<void()>) override
    {
        return nullptr;
    }

    DesktopFailure failure() const { return failure_; }

private:
    DesktopFailure failure_;
    std::string detail_;
};

} // namespace lv
