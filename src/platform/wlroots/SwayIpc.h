#pragma once
// What sway tells through its IPC socket: where its outputs lie and at which
// scale, and which window has the focus. Only sway answers; other wlroots
// compositors have no such socket (SWAYSOCK unset). The socket is spoken to
// directly: a swaymsg process for each question costs more than the answer.
#include "desktop/DesktopBackend.h"

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace lv {

struct SwayOutput {
    QRect rect;          // logical layout coordinates
    double scale = 1.0;  // physical pixels per logical pixel
    bool focused = false;
};

// Whether sway's IPC socket is named in the environment.
bool SwayIpcAvailable();

enum class SwayQuery : std::uint32_t { RunCommand = 0, GetOutputs = 3, GetTree = 4 };

// sway's JSON reply to `query` (what `swaymsg -t get_outputs -r` prints);
// empty when the socket is unset, unreachable or answers too slowly.
// `payload`: the command of RunCommand; the other queries take none.
QByteArray SwayMessage(SwayQuery query, const QByteArray& payload = {});

// Runs one sway command (criteria and all, as a line of sway's config);
// whether sway ran it: false when no window matched the criteria.
bool SwayRunCommand(const QString& command);

// Whether a RunCommand reply says every command of it succeeded.
bool SwayCommandSucceeded(const QByteArray& reply);

// The active outputs of a get_outputs reply; none for anything else.
std::vector<SwayOutput> ParseSwayOutputs(const QByteArray& reply);

// The focused window of a get_tree reply: its container's id, name and rect
// (border and title bar included). Nothing when the focus is on a workspace
// or output (no window) or the reply is not a tree.
std::optional<DesktopWindow> ParseSwayFocusedWindow(const QByteArray& reply);

} // namespace lv
