#pragma once
// The listening side of `lentevisor --capture` / `--record`: the socket of the
// program running for this user. Requests come from the event loop, like a
// hot key; a peer that says anything but one whole request, says it too
// slowly or belongs to another user is dropped, and many peers at once cannot
// keep a real request out for long.
#include "app/RemoteProtocol.h"

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace lv {

class TRemoteServer : public QObject {
public:
    // Listens at `socketPath` unless another running program already does
    // (then this one goes on without a socket); a socket file left by a
    // program that is gone is replaced. `requested` runs from the event loop,
    // after the answer has been sent.
    TRemoteServer(const std::string& socketPath, std::function<void(RemoteRequest)> requested,
        QObject* parent = nullptr);
    ~TRemoteServer() override;

    bool isListening() const;

private:
    void accept();
    void read(QLocalSocket& peer, std::string& received);
    static void drop(QLocalSocket& peer);

    QLocalServer* server_;
    std::function<void(RemoteRequest)> requested_;
    int peers_ = 0;
};

} // namespace lv
