#pragma once
// The main window as the host of a capture request: the options from its
// controls and dialogs, its caption, its hole, and the user in front of it.
#include "capture/CaptureHost.h"

namespace lv {

class TFrmMain;

class TMainCaptureHost final : public ICaptureHost {
public:
    explicit TMainCaptureHost(TFrmMain& window) : window_(window) {}

    // Whether the request running now came from the global hot key rather
    // than from a click in the window.
    void setRequestFromHotKey(bool fromHotKey) { requestFromHotKey_ = fromHotKey; }
    bool requestFromHotKey() const { return requestFromHotKey_; }

    CaptureMode captureMode() const override;
    OutputFormat outputFormat() const override;
    int gifPaletteIndex() const override;
    int jpegQuality() const override;
    QString namePattern() const override;
    bool soundEnabled() const override;
    bool savedDialogWanted() const override;
    bool fullScreenIsPrimaryMonitor() const override;

    bool isMainWindowActive() const override;
    QString caption() const override;
    void setCaption(const QString& caption) override;
    void bringToFront() override;
    QRect holeOnScreen() const override;
    DesktopWindowId windowId() const override;
    void hideAndWait() override;
    void showAgain() override;
    void enableLastCapture() override;

    void playCameraSound() override;
    void showMessage(MessageIcon icon, const QString& title, const QString& text) override;
    void captureFailed(const TCaptureFailure& failure) override;
    void setLastCapturePath(const QString& path) override;
    void showSavedDialog() override;

private:
    TFrmMain& window_;
    bool requestFromHotKey_ = false;
};

} // namespace lv
