/*
 * Asks sway one question per connection over its Unix socket and turns the JSON answer into
 * outputs, a focused window or a success flag. SwayMessage opens the socket, sends one framed
 * request, reads one framed reply and closes the socket again, so nothing is kept between calls.
 * Failure travels as an empty QByteArray, which the parsers read as no result: no outputs, no
 * window, command not run.
 */
#include "platform/wlroots/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lv {

namespace {

constexpr const char kMagic[] = "i3-ipc";
// Bounds a single send or recv that makes no progress, not the whole exchange: a reply that keeps
// trickling in may take longer.
constexpr long kIpcTimeoutSeconds = 5;
// A tree of a few hundred windows is well under a megabyte.
constexpr std::uint32_t kMaxReplyBytes = 64u << 20;

// Owns the descriptor, so every return path of SwayMessage closes it. Copying is deleted because
// two owners would close the same descriptor twice.
class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // A stream socket may take only part of the data, so the loop resumes at `sent`. MSG_NOSIGNAL
    // turns a vanished peer into an error return; without it SIGPIPE could end the process.
    bool sendAll(const QByteArray& data) const
    {
        qsizetype sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd_, data.constData() + sent, static_cast<std::size_t>(data.size() - sent),
                MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Up to `size` bytes: fewer when the peer closes or times out.
    QByteArray receive(qsizetype size) const
    {
        QByteArray data(size, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::recv(fd_, data.data() + got, static_cast<std::size_t>(size - got), 0);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero means the peer closed, a negative value an error or the receive timeout. Both
            // end the read, and the caller learns of it only by comparing the size it gets with
            // the size it asked for.
            if (n <= 0)
                break;
            got += n;
        }
        data.truncate(got);
        return data;
    }

private:
    int fd_;
};
constexpr int kMaxTitleLength = 99;

QRect rectOf(const QJsonObject& node)
{
    const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
        r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

// The focus can also rest on a workspace or an output, which are nodes of the same tree; their
// types are turned away here.
bool isWindow(const QJsonObject& node)
{
    const QString type = node.value(QStringLiteral("type")).toString();
    return type == QLatin1String("con") || type == QLatin1String("floating_con");
}

// Depth first through tiled and floating children alike.
std::optional<QJsonObject> findFocused(const QJsonObject& node)
{
    if (node.value(QStringLiteral("focused")).toBool())
        return node;
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(key)).toArray()) {
            if (std::optional<QJsonObject> found = findFocused(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

bool SwayIpcAvailable()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

QByteArray SwayMessage(SwayQuery query, const QByteArray& payload)
{
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the zeroed `address` supplies: with
    // a 108-byte sun_path the longest path taken is 107 bytes.
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const Socket socket;
    if (!socket.valid() || ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    const timeval timeout{kIpcTimeoutSeconds, 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    // A message is the magic, the payload's length and the type (native byte
    // order), then the payload.
    QByteArray header(kMagic, sizeof kMagic - 1);
    // For the ten-byte command "focus left" this is {10, 0}: six bytes of magic and eight of
    // numbers make a 14-byte header, 24 bytes with the payload.
    const std::uint32_t question[2] = {static_cast<std::uint32_t>(payload.size()), static_cast<std::uint32_t>(query)};
    header.append(reinterpret_cast<const char*>(question), sizeof question);
    if (!socket.sendAll(header + payload))
        return {};
    QByteArray replyHeader = socket.receive(header.size());
    if (replyHeader.size() != header.size() || !replyHeader.startsWith(kMagic))
        return {};
    // The numbers begin at offset 6, which is not aligned for a 32-bit read, so they are copied
    // out rather than read through a cast pointer.
    std::uint32_t reply[2];
    std::memcpy(reply, replyHeader.constData() + sizeof kMagic - 1, sizeof reply);
    // The length is checked before receive() allocates a buffer of that size.
    if (reply[1] != static_cast<std::uint32_t>(query) || reply[0] > kMaxReplyBytes)
        return {};
    QByteArray answer = socket.receive(static_cast<qsizetype>(reply[0]));
    return answer.size() == static_cast<qsizetype>(reply[0]) ? answer : QByteArray();
}

bool SwayCommandSucceeded(const QByteArray& reply)
{
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    // An empty array would pass the loop below without a single success, and it is also what an
    // empty or unreadable reply parses to.
    if (results.isEmpty())
        return false;
    for (const QJsonValue result : results) {
        if (!result.toObject().value(QStringLiteral("success")).toBool())
            return false;
    }
    return true;
}

bool SwayRunCommand(const QString& command)
{
    return SwayCommandSucceeded(SwayMessage(SwayQuery::RunCommand, command.toUtf8()));
}

std::vector<SwayOutput> ParseSwayOutputs(const QByteArray& reply)
{
    std::vector<SwayOutput> outputs;
    for (const QJsonValue value : QJsonDocument::fromJson(reply).array()) {
        const QJsonObject output = value.toObject();
        if (!output.value(QStringLiteral("active")).toBool())
            continue;
        // Missing members read as 0, so an output without a usable rect comes out empty and is
        // dropped.
        const QRect rect = rectOf(output);
        if (rect.isEmpty())
            continue;
        outputs.push_back({rect, output.value(QStringLiteral("scale")).toDouble(1.0),
            output.value(QStringLiteral("focused")).toBool()});
    }
    return outputs;
}

std::optional<DesktopWindow> ParseSwayFocusedWindow(const QByteArray& reply)
{
    const std::optional<QJsonObject> focused = findFocused(QJsonDocument::fromJson(reply).object());
    if (!focused || !isWindow(*focused))
        return std::nullopt;
    return DesktopWindow{static_cast<DesktopWindowId>(focused->value(QStringLiteral("id")).toInteger()),
        focused->value(QStringLiteral("name")).toString().left(kMaxTitleLength), rectOf(*focused)};
}

} // namespace lv
