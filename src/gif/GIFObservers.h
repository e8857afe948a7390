#pragma once
// The two callbacks through which a GIF document reports what it is doing:
// progress of a long operation and warnings that do not stop it.
#include <cstdint>
#include <functional>
#include <string>

namespace lv::gif {

enum class TProgressStage : std::uint8_t { Starting, Running, Ending };

// The area a progress notification asks to redraw; always empty here.
struct TGIFRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const TGIFRect&, const TGIFRect&) = default;
};

// `sender` is the object that sends: the document, its frame list or a frame.
using TGIFProgressObserver = std::function<void(const void* sender, TProgressStage stage, int percent, bool redraw,
    const TGIFRect& rect, const std::string& message)>;
using TGIFWarningObserver = std::function<void(const void* sender, int severity, const std::string& message)>;

// step × 100 / total, rounded to the nearest integer (halves up).
inline int ProgressPercent(long long step, long long total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>((step * 200 + total) / (2 * total));
}

} // namespace lv::gif
