#pragma once
// What a recording's frames are written by, whatever the file format: frames
// in the order they were grabbed, each with its time, written to the file as
// they come, and the newest one made to last until the end.
#include <cstddef>
#include <cstdint>

namespace lv {

// Pixels of one frame: rows of 32-bit pixels (blue, green, red, unused).
struct TFrameRows {
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0; // bytes from one row to the next
};

class IAnimationWriter {
public:
    virtual ~IAnimationWriter() = default;

    // Adds the frame grabbed at `timeUs` (microseconds on any clock that does
    // not go back), of the writer's size. A frame that shows nothing new adds
    // nothing: the frame before simply lasts longer. Raises StreamError when
    // the target refuses a write; every call after that raises it again.
    virtual void AddFrame(const TFrameRows& frame, std::int64_t timeUs) = 0;
    // Lets the newest frame last until `endTimeUs` and closes the file's
    // structure; a file without frames is still a valid, empty animation.
    virtual void Finish(std::int64_t endTimeUs) = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Frames in the file so far, and frames folded into the one before.
    virtual std::size_t FramesWritten() const = 0;
    virtual std::size_t FramesUnchanged() const = 0;
};

} // namespace lv
