#include "app/RemoteServer.h"

#include "app/RemoteClient.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace lv {

namespace {

// A request is a few bytes written at once: a peer still silent after this
// long is not a client of ours.
constexpr int kPeerTimeoutMs = 2000;
// Connections served at once; more are closed as they come.
constexpr int kMaxPeers = 8;

bool sameUser(const QLocalSocket& peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(static_cast<int>(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::geteuid();
}

} // namespace

TRemoteServer::TRemoteServer(const std::string& socketPath, std::function<void(RemoteRequest)> requested,
    QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), requested_(std::move(requested))
{
    // No socket options: with them Qt binds elsewhere and renames the socket
    // into place, over the socket of a program already running. The folder
    // is the user's alone, and each peer's user is checked besides.
    const QString path = QString::fromStdString(socketPath);
    if (!server_->listen(path)) {
        // A second copy leaves the socket to the first; a file left behind
        // by a program that is gone is taken over.
        if (server_->serverError() != QAbstractSocket::AddressInUseError || RemoteProgramListens(socketPath))
            return;
        QLocalServer::removeServer(path);
        if (!server_->listen(path))
            return;
    }
    server_->setMaxPendingConnections(kMaxPeers);
    connect(server_, &QLocalServer::newConnection, this, &TRemoteServer::accept);
}

TRemoteServer::~TRemoteServer()
{
    server_->close(); // removes the socket file
}

bool TRemoteServer::isListening() const
{
    return server_->isListening();
}

void TRemoteServer::accept()
{
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        if (peers_ >= kMaxPeers || !sameUser(*peer)) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++peers_;
        peer->setReadBufferSize(kRemoteRequestMax);
        auto received = std::make_shared<std::string>();
        connect(peer, &QObject::destroyed, this, [this] { --peers_; });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, received] { read(*peer, *received); });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        auto* timeout = new QTimer(peer);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, peer, [peer] { drop(*peer); });
        timeout->start(kPeerTimeoutMs);
        if (peer->bytesAvailable() > 0) // bytes that came with the connection
            read(*peer, *received);
    }
}

void TRemoteServer::read(QLocalSocket& peer, std::string& received)
{
    if (received.size() > kRemoteRequestMax)
        return; // answered already
    char buffer[kRemoteRequestMax + 1];
    while (peer.bytesAvailable() > 0) {
        const qint64 got = peer.read(buffer, static_cast<qint64>(sizeof buffer));
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
        if (received.size() > kRemoteRequestMax)
            break;
    }
    const RemoteParseResult parsed = ParseRemoteRequest(received);
    if (parsed.state == RemoteParse::Incomplete)
        return;
    received.resize(kRemoteRequestMax + 1); // nothing more is read from this peer
    if (parsed.state == RemoteParse::Invalid) {
        drop(peer);
        return;
    }
    peer.write(kRemoteAccepted.data(), static_cast<qint64>(kRemoteAccepted.size()));
    peer.disconnectFromServer(); // after the answer is written
    // Not from inside the socket's signal: the action may run a dialog's
    // event loop, in which this peer goes away.
    QTimer::singleShot(0, this, [this, request = parsed.request] { requested_(request); });
}

void TRemoteServer::drop(QLocalSocket& peer)
{
    peer.abort();
    peer.deleteLater();
}

} // namespace lv
