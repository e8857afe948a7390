#pragma once
// The capture host of the command line: there is no window of ours, so nothing
// needs hiding or bringing back, no sound plays and no dialog opens. Messages
// go to stderr; the saved path is kept for the caller to print.
#include "capture/CaptureHost.h"
#include "cli/CliOptions.h"
#include "platform/x11/ForegroundWindow.h"

#include <optional>

namespace lv::cli {

class CliCaptureHost final : public ICaptureHost {
public:
    explicit CliCaptureHost(const CaptureOptions& options) : options_(options) {}

    CaptureMode captureMode() const override { return options_.mode; }
    OutputFormat outputFormat() const override { return options_.format; }
    int gifPaletteIndex() const override { return options_.palette; }
    int jpegQuality() const override { return options_.quality; }
    QString namePattern() const override { return QString::fromLocal8Bit(options_.pattern); }
    bool soundEnabled() const override { return false; }
    bool savedDialogWanted() const override { return false; }

    bool isMainWindowActive() const override { return false; }
    QString caption() const override { return {}; }
    void setCaption(const QString&) override {}
    void bringToFront() override {}
    QRect holeOnScreen() const override;
    void hideAndWait() override {}
    void showAgain() override {}
    void enableLastCapture() override {}

    QString foregroundWindowTitle() override { return foreground().title; }
    QRect foregroundWindowRect() override { return foreground().outerRect; }
    QRect screenRect() override;
    Bitmap grab(const QRect& rootRect) override;
    void playCameraSound() override {}

    void showMessage(MessageIcon icon, const QString& title, const QString& text) override;
    void setLastCapturePath(const QString& path) override { savedPath_ = path; }
    void showSavedDialog() override {}

    bool failed() const { return failed_; }
    const QString& savedPath() const { return savedPath_; }

private:
    // Asked once, so that the title in the name and the rectangle grabbed are of the same window.
    const ForegroundWindowInfo& foreground();

    const CaptureOptions& options_;
    std::optional<ForegroundWindowInfo> foreground_;
    QString savedPath_;
    bool failed_ = false;
};

} // namespace lv::cli
