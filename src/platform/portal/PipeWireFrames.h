#pragma once
// The frames of one PipeWire video stream (a screen cast the desktop portal
// opened for us), read on PipeWire's own thread; the newest is held until
// a newer one comes, and read from it under the stream's lock.
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lv {

class PipeWireFrames {
public:
    // Connects through `remote` (a PipeWire socket the portal handed us; a
    // copy is taken, the caller keeps its own) to the stream `node`. Raises
    // DesktopError(Refused) when PipeWire cannot be reached.
    PipeWireFrames(int remote, std::uint32_t node);
    ~PipeWireFrames();
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;

    // Calls `use` with the newest frame (a 32-bit picture over PipeWire's
    // buffer, valid only during the call), waiting at most `timeoutMs` for
    // the first. Raises DesktopError(Refused) when none comes in time, or
    // the stream has ended or failed.
    void useNewest(const std::function<void(const QImage&)>& use, int timeoutMs);

    struct State; // PipeWire's objects and what its thread hands over

private:
    std::unique_ptr<State> state_;
};

} // namespace lv
