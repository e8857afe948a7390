#pragma once
// Reads a rectangle of the root window in the server's Z-pixmap layout, a
// band of rows at a time: through a MIT-SHM segment kept for the run where
// the server offers one, else with the core GetImage. Either way the memory
// for the rows is a band's, not a picture's, and the next band is asked for
// before the current one is handed out, so the server works on it while the
// caller copies.
#include "platform/x11/internal/Xcb.h"

#include <cstddef>
#include <cstdint>

namespace lv::xcb {

// Whether grabs on this connection go through shared memory: the server
// offers MIT-SHM, it can attach a segment of ours (not so on a remote
// display) and LV_GRAB_WITHOUT_SHM is unset or empty. Sets the segment up the
// first time it is asked for a connection.
bool SharedMemoryGrabs(const Context& x);

// After a grab through the segment was refused: grab without it from now on
// (until another connection comes).
void StopSharedMemoryGrabs();

class RootBands {
public:
    // Bands of `stride`-byte rows of the rectangle at (x, y), `width` by
    // `height` pixels, which lies on the root window.
    // `sharedMemory` false: the core request only (a connection other than
    // the one the segment is kept for).
    RootBands(const Context& x, int left, int top, int width, int height, std::size_t stride,
        bool sharedMemory = true);
    ~RootBands();
    RootBands(const RootBands&) = delete;
    RootBands& operator=(const RootBands&) = delete;

    struct Band {
        const std::uint8_t* rows = nullptr; // valid until the next call of next()
        int first = 0;                      // counted from the rectangle's top
        int count = 0;                      // 0: no band left
    };
    // Raises OutOfResourcesError when the server refuses a band or sends a short one.
    Band next();

    // Whether the bands come through the shared segment.
    bool shared() const { return shared_; }

private:
    int rowsOf(int band) const;
    void send(int band);
    Band receive(int band);

    const Context x_;
    const int left_, top_, width_, height_;
    const std::size_t stride_;
    int bandRows_ = 0;
    int bands_ = 0;
    int nextBand_ = 0;
    bool shared_ = false;
    unsigned sequence_ = 0;     // of the request sent ahead
    bool waiting_ = false;      // for its reply
    void* heldReply_ = nullptr; // the core reply the current band lives in
};

} // namespace lv::xcb
