/*
 * Brings two sources of requests together in run(), which calls the window's hot-key handlers: the
 * socket server's callback and the request given at the start. The latter waits on a single-shot
 * timer that serves both as the fallback and, restarted at 0, as the way out of the activation
 * event.
 */
#include "app/RemoteControl.h"

#include "app/FrmMain.h"
#include "app/RemoteServer.h"

#include <QEvent>

namespace lv {

namespace {

constexpr int kFocusWaitMs = 2000;

} // namespace

TRemoteControl::TRemoteControl(TFrmMain& window, std::optional<RemoteRequest> pending)
    : window_(window), pending_(pending)
{
    // Without a usable socket path server_ stays null, and only the pending request is served.
    if (const std::optional<std::string> path = RemoteSocketPath())
        server_ = std::make_unique<TRemoteServer>(*path, [this](RemoteRequest request) { run(request); });
    if (!pending_)
        return;
    pendingFallback_.setSingleShot(true);
    connect(&pendingFallback_, &QTimer::timeout, this, &TRemoteControl::runPending);
    if (window_.isActiveWindow()) {
        pendingFallback_.start(0);
        return;
    }
    window_.installEventFilter(this);
    pendingFallback_.start(kFocusWaitMs);
}

TRemoteControl::~TRemoteControl() = default;

bool TRemoteControl::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the window's own handler, which applies the settings: the
    // request follows from the event loop.
    if (watched == &window_ && event->type() == QEvent::ActivationChange && window_.isActiveWindow()) {
        window_.removeEventFilter(this);
        // Restarting the running timer replaces what is left of the 2000 ms, so runPending fires
        // once.
        pendingFallback_.start(0);
    }
    return QObject::eventFilter(watched, event);
}

void TRemoteControl::runPending()
{
    window_.removeEventFilter(this);
    // Emptied before it runs, so that a second call would find nothing to do.
    if (const std::optional<RemoteRequest> request = std::exchange(pending_, std::nullopt))
        run(*request);
}

void TRemoteControl::run(RemoteRequest request)
{
    switch (request) {
    case RemoteRequest::Capture: window_.onCaptureHotKey(); break;
    case RemoteRequest::Record: window_.onRecordHotKey(); break;
    }
}

} // namespace lv
