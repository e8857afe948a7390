/*
 * Speaks the client's half of a one-request connection over a Unix stream socket. Both public
 * functions fill the address through fillAddress and open a socket of their own, so no state is
 * shared between calls. SendRemoteRequest connects, writes the request's text, then collects the
 * answer until the peer closes, the answer grows too long or the deadline passes. An outcome of
 * Failed comes with its reason in `detail`; NoProgram and Taken leave `detail` untouched.
 */
#include "app/RemoteClient.h"

#include "platform/UniqueFd.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace lv {

namespace {

// A program busy in a modal dialog still answers from its event loop; one
// that takes longer is stuck.
constexpr auto kAnswerWait = std::chrono::seconds(5);

// Reads errno, so it has to come straight after the failing call, before another one can change
// it.
std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool fillAddress(const std::string& socketPath, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than the field, so that a zero from the cleared address still ends
    // it: with Linux's 108 bytes, 107 fit and 108 are refused.
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    return true;
}

} // namespace

// Also false when the path is too long or no socket can be made. TRemoteServer uses it to tell a
// live socket from a leftover file.
bool RemoteProgramListens(const std::string& socketPath)
{
    sockaddr_un address{};
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fillAddress(socketPath, address) && socket.get() >= 0
        && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

RemoteDelivery SendRemoteRequest(const std::string& socketPath, RemoteRequest request, std::string& detail)
{
    sockaddr_un address{};
    if (!fillAddress(socketPath, address)) {
        detail = "the socket path is too long";
        return RemoteDelivery::Failed;
    }

    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        detail = errnoText("socket");
        return RemoteDelivery::Failed;
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // No socket file, or one left behind by a program that is gone.
        if (errno == ENOENT || errno == ECONNREFUSED)
            return RemoteDelivery::NoProgram;
        detail = errnoText("connect");
        return RemoteDelivery::Failed;
    }

    const std::string_view text = RemoteRequestText(request);
    // With MSG_NOSIGNAL a peer that has already closed gives an EPIPE error here; without it
    // SIGPIPE would end the process.
    if (::send(socket.get(), text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        detail = errnoText("send");
        return RemoteDelivery::Failed;
    }

    std::string answer;
    // One deadline for the whole answer: signals and answers coming in pieces do not lengthen the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll, which would take it as "wait for ever". Less
        // than a millisecond left is cut to 0 and ends the wait.
        if (left.count() <= 0) {
            detail = "the running Lentevisor did not answer";
            return RemoteDelivery::Failed;
        }
        pollfd wait{socket.get(), POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            detail = errnoText("poll");
            return RemoteDelivery::Failed;
        }
        if (ready == 0)
            continue;
        char buffer[kRemoteRequestMax];
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // The peer closed or the read failed; what came so far is judged below, so closing without
        // a word counts as a refusal.
        if (got <= 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
        // A fourth byte after the three of "ok\n" already rules out a match. At exactly three the
        // loop reads on until the peer closes.
        if (answer.size() > kRemoteAccepted.size())
            break;
    }
    if (answer == kRemoteAccepted)
        return RemoteDelivery::Taken;
    detail = "the running Lentevisor refused the request";
    return RemoteDelivery::Failed;
}

} // namespace lv
