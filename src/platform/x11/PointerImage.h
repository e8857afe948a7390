#pragma once
// The mouse pointer drawn into recorded frames: a screen grab does not hold
// it (the server draws the pointer apart), so it is asked for with XFixes and
// blended in where it stands.
#include "platform/Bitmap.h"

#include <QRect>

#include <cstdint>
#include <memory>

namespace lv {

// Blends a picture of premultiplied 32-bit pixels (alpha in the top byte,
// then red, green, blue), `width` × `height`, row after row, into a 32-bit
// frame with its top left corner at (left, top) of the frame; what falls
// outside the frame is left out.
void BlendPremultiplied(Bitmap& frame, int left, int top, const std::uint32_t* argb, int width, int height);

class PointerImage {
public:
    // Opens a display connection of its own; without a display or without
    // XFixes it draws nothing.
    PointerImage();
    ~PointerImage();
    PointerImage(const PointerImage&) = delete;
    PointerImage& operator=(const PointerImage&) = delete;

    bool Available() const;
    // Draws the pointer as it is now into `frame`, a 32-bit grab of `rootRect`
    // (root-window coordinates).
    void DrawInto(Bitmap& frame, const QRect& rootRect);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<std::uint32_t[]> argb_; // the cursor's pixels, 32 bits each
    std::size_t argbSize_ = 0;
};

} // namespace lv
