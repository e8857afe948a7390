#pragma once
// What `lentevisor --capture` and `--record` say to the program already
// running for this user, over a Unix socket in the user's runtime folder.
// One request a connection: the client writes one word and a line end, the
// program answers "ok\n" once it has taken the request, and closes. Anything
// else (more bytes, other bytes, silence) is dropped without an answer.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lv {

// The hot keys' actions, by name.
enum class RemoteRequest { Capture, Record };

inline constexpr std::string_view kRemoteAccepted = "ok\n";
// Longer than any request: a peer that sends this much is dropped.
inline constexpr std::size_t kRemoteRequestMax = 16;

// The bytes that ask for `request`.
std::string_view RemoteRequestText(RemoteRequest request);

enum class RemoteParse { Incomplete, Complete, Invalid };

struct RemoteParseResult {
    RemoteParse state = RemoteParse::Incomplete;
    RemoteRequest request = RemoteRequest::Capture; // only when Complete
};

// What the bytes received so far on one connection amount to: a prefix of a
// request waits for more; exactly a request is complete; anything else,
// including bytes after the line end, is invalid.
RemoteParseResult ParseRemoteRequest(std::string_view received);

// The socket's path: "lentevisor.socket" in XDG_RUNTIME_DIR, when that is an
// absolute path to a folder of ours that no one else may enter; nothing
// otherwise (no shared temporary folder is ever used instead).
std::optional<std::string> RemoteSocketPath();

} // namespace lv
