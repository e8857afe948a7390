/*
 * Holds the wire text of each request, the parser that matches received bytes against those texts,
 * and the rule for where the socket lives. Parsing keeps no state: the caller passes everything
 * received so far each time.
 */
#include "app/RemoteProtocol.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace lv {

namespace {

// A request missing here would be parsed as Invalid even if it has a text.
constexpr std::array kRequests{RemoteRequest::Capture, RemoteRequest::Record};

} // namespace

std::string_view RemoteRequestText(RemoteRequest request)
{
    switch (request) {
    case RemoteRequest::Capture: return "capture\n";
    case RemoteRequest::Record: return "record\n";
    }
    return {};
}

RemoteParseResult ParseRemoteRequest(std::string_view received)
{
    for (const RemoteRequest request : kRequests) {
        const std::string_view text = RemoteRequestText(request);
        if (received == text)
            return {RemoteParse::Complete, request};
        // "cap" waits for more, as do no bytes at all; "capture\nx" is longer than the text and
        // falls through to Invalid.
        if (received.size() < text.size() && text.substr(0, received.size()) == received)
            return {RemoteParse::Incomplete, request};
    }
    return {RemoteParse::Invalid, RemoteRequest::Capture};
}

std::optional<std::string> RemoteSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return std::nullopt;
    struct stat folder {};
    // Any group or other permission bit refuses the folder: mode 0700 passes, 0750 does not.
    if (::stat(runtime, &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::geteuid()
        || (folder.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return std::nullopt;
    std::string path = runtime;
    if (path.back() != '/')
        path += '/';
    path += "lentevisor.socket";
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        return std::nullopt;
    return path;
}

} // namespace lv
