#pragma once
// The capture host of the command line: there is no window of ours, so nothing
// needs hiding or bringing back, no sound plays and no dialog opens. Messages
// go to stderr; the saved path is kept for the caller to print.
#include "capture/CaptureHost.h"
#include "cli/CliOptions.h"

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
    bool fullScreenIsPrimaryMonitor() const override { return false; } // every monitor together

    bool isMainWindowActive() const override { return false; }
    QString caption() const override { return {}; }
    void setCaption(const QString&) override {}
    void bringToFront() override {}
    QRect holeOnScreen() const override;
    DesktopWindowId windowId() const override { return 0; }
    void hideAndWait() override {}
    void showAgain() override {}
    void enableLastCapture() override {}

    void playCameraSound() override {}
    // The clipboard's confirmation is the caller's to word; only failures are shown.
    void showMessage(MessageIcon, const QString&, const QString&) override {}
    void captureFailed(const TCaptureFailure& failure) override;
    void setLastCapturePath(const QString& path) override { savedPath_ = path; }
    void showSavedDialog() override {}

    bool failed() const { return failed_; }
    const QString& savedPath() const { return savedPath_; }

private:
    const CaptureOptions& options_;
    QString savedPath_;
    bool failed_ = false;
};

} // namespace lv::cli
