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

enum class SwayQuery : std::uint32_t { GetOutputs = 3, GetTree = 4 };

// sway's JSON reply to `query` (what `swaymsg -t get_outputs -r` prints);
// empty when the socket is unset, unreachable or answers too slowly.
QByteArray SwayMessage(SwayQuery query);

// The active outputs of a get_outputs reply; none for anything else.
std::vector<SwayOutput> ParseSwayOutputs(const QByteArray& reply);

// The focused window of a get_tree reply: its container's id, name and rect
// (border and title bar included). Nothing when the focus is on a workspace
// or output (no window) or the reply is not a tree.
std::optional<DesktopWindow> ParseSwayFocusedWindow(const QByteArray& reply);

} // namespace lv
