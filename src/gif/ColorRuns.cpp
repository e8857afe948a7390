#include "gif/ColorRuns.h"

#include "gif/DIB.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace lv::gif {

namespace {

// A band is about this many pixels: its runs fit the caches of both threads.
constexpr std::size_t kBandPixels = 16 << 10;
// Below this, a second thread costs more than it saves.
constexpr std::size_t kParallelPixels = 256 << 10;
// Bands the splitter may be ahead of the caller.
constexpr std::uint32_t kSlots = 4;

// Splits rows into runs, carrying the open run from one call to the next.
class TRunSplitter {
public:
    TRunSplitter(TDIBReader& reader, int rowsPerBand) : reader_(reader), width_(reader.Width()), rowsPerBand_(rowsPerBand)
    {
    }

    // Writes the runs that end within band `band` (and, for the last band,
    // the one still open) to `out`, which holds room for one run per pixel
    // of a band and one more; returns how many.
    std::size_t Split(int band, TColorRun* out)
    {
        const int first = band * rowsPerBand_;
        const int last = std::min(first + rowsPerBand_, reader_.Height());
        std::size_t n = 0;
        for (int y = first; y < last; ++y) {
            const std::uint8_t* p = reader_.GetRow(y);
            for (int x = 0; x < width_; ++x, p += 3) {
                const std::uint32_t color = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                if (color == color_ && length_ != kLongest) {
                    ++length_;
                    continue;
                }
                if (length_ != 0)
                    out[n++] = {color_, length_};
                color_ = color;
                length_ = 1;
            }
        }
        if (last == reader_.Height() && length_ != 0) {
            out[n++] = {color_, length_};
            length_ = 0;
        }
        return n;
    }

private:
    static constexpr std::uint32_t kLongest = std::numeric_limits<std::uint32_t>::max();
    TDIBReader& reader_;
    int width_;
    int rowsPerBand_;
    std::uint32_t color_ = 0;
    std::uint32_t length_ = 0; // 0: no run open
};

} // namespace

void ForEachColorRun(TDIBReader& reader, const std::function<void(std::span<const TColorRun>)>& consume)
{
    const int width = reader.Width();
    const int height = reader.Height();
    if (width <= 0 || height <= 0)
        return;
    const auto w = static_cast<std::size_t>(width);
    const int rowsPerBand = static_cast<int>(std::clamp<std::size_t>(kBandPixels / w, 1, static_cast<std::size_t>(height)));
    const int bands = (height + rowsPerBand - 1) / rowsPerBand;
    const std::size_t slotRuns = static_cast<std::size_t>(rowsPerBand) * w + 1;
    TRunSplitter splitter(reader, rowsPerBand);

    auto splitHere = [&] {
        std::vector<TColorRun> runs(slotRuns);
        for (int band = 0; band < bands; ++band)
            consume({runs.data(), splitter.Split(band, runs.data())});
    };
    if (w * static_cast<std::size_t>(height) < kParallelPixels || bands < 2) {
        splitHere();
        return;
    }

    // The splitter fills slot (band mod kSlots) once the caller is done with
    // the band that used it before, and publishes it by counting it in
    // `split`; the caller counts the bands it has finished in `taken`.
    std::vector<TColorRun> slots(slotRuns * kSlots);
    std::size_t counts[kSlots] = {};
    std::atomic<std::uint32_t> split{0};
    std::atomic<std::uint32_t> taken{0};
    std::atomic<bool> abandoned{false};
    auto splitAll = [&] {
        for (int band = 0; band < bands; ++band) {
            const auto b = static_cast<std::uint32_t>(band);
            for (std::uint32_t seen = taken.load(std::memory_order_acquire); b - seen >= kSlots;
                 seen = taken.load(std::memory_order_acquire)) {
                if (abandoned.load(std::memory_order_acquire))
                    return;
                taken.wait(seen, std::memory_order_acquire);
            }
            if (abandoned.load(std::memory_order_acquire))
                return;
            const std::size_t slot = b % kSlots;
            counts[slot] = splitter.Split(band, slots.data() + slot * slotRuns);
            split.store(b + 1, std::memory_order_release);
            split.notify_one();
        }
    };
    std::thread worker;
    try {
        worker = std::thread(splitAll);
    } catch (const std::system_error&) {
        splitHere(); // no second thread to be had
        return;
    }
    // However the caller's part ends, the splitter is stopped and waited for.
    struct Join {
        std::thread& thread;
        std::atomic<bool>& abandoned;
        std::atomic<std::uint32_t>& taken;
        ~Join()
        {
            abandoned.store(true, std::memory_order_release);
            taken.fetch_add(1, std::memory_order_release); // a change, so that a wait for it ends
            taken.notify_one();
            thread.join();
        }
    } join{worker, abandoned, taken};

    for (int band = 0; band < bands; ++band) {
        const auto b = static_cast<std::uint32_t>(band);
        for (std::uint32_t seen = split.load(std::memory_order_acquire); seen <= b; seen = split.load(std::memory_order_acquire))
            split.wait(seen, std::memory_order_acquire);
        const std::size_t slot = b % kSlots;
        consume({slots.data() + slot * slotRuns, counts[slot]});
        taken.store(b + 1, std::memory_order_release);
        taken.notify_one();
    }
}

} // namespace lv::gif
