#pragma once
// A screen cast through org.freedesktop.portal.ScreenCast: a session with
// one monitor chosen by the user (GNOME shows its chooser the first time;
// the choice is remembered, so later casts start without a question), and
// the PipeWire socket and stream that carry its frames.
#include "platform/UniqueFd.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace lv {

struct ScreenCastStream {
    std::uint32_t node = 0; // the PipeWire stream
    QRect monitor;          // where the monitor lies in the desktop's logical layout
};

class PortalScreenCast {
public:
    // Asks the portal for a cast of one monitor, with the pointer drawn in
    // when `pointer` and the portal can, and waits (events of this thread
    // flowing) until it is given: at once when the user's earlier choice is
    // remembered, else once they have answered the desktop's chooser.
    // Raises DesktopError: NotOffered without a portal that casts, Refused
    // when the user cancels, nothing is answered in time, or `stop` turns
    // true before the answer (the question is taken away then).
    PortalScreenCast(bool pointer, const std::atomic<bool>& stop);
    ~PortalScreenCast() = default; // ends the cast
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;

    const ScreenCastStream& stream() const { return stream_; }
    // The socket of PipeWire to read the stream through (ours until we go).
    int remote() const { return remote_->get(); }

private:
    // The portal's session, closed however we go (the cast ends with it).
    struct Session {
        QString handle;
        Session() = default;
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        ~Session();
    };
    Session session_;
    ScreenCastStream stream_;
    std::optional<UniqueFd> remote_;
};

} // namespace lv
