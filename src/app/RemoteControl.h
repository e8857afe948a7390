#pragma once
// The running program's side of `lentevisor --capture` / `--record`: requests
// from the socket, and the one this copy was started with, done as the hot
// keys do them.
#include "app/RemoteProtocol.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace lv {

class TFrmMain;
class TRemoteServer;

class TRemoteControl : public QObject {
public:
    // After the window is shown. `pending` is done once the window is up:
    // at its first activation, which applies the settings file, or after a
    // short while when the desktop does not give it the focus.
    TRemoteControl(TFrmMain& window, std::optional<RemoteRequest> pending);
    ~TRemoteControl() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(RemoteRequest request);
    void runPending();

    TFrmMain& window_;
    std::unique_ptr<TRemoteServer> server_;
    std::optional<RemoteRequest> pending_;
    QTimer pendingFallback_;
};

} // namespace lv
