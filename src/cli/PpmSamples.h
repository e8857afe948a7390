#pragma once
// A PPM's samples as 8-bit values. A PPM's maxval may be anything from 1 to
// 65535: a binary PPM (P6) stores each sample in one byte up to maxval 255,
// else in two, most significant first; a plain PPM (P3) writes them as decimal
// numbers between whitespace.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace lv::cli {

// Samples 0..maxval scaled to 0..255, rounded to the nearest.
class SampleScale {
public:
    explicit SampleScale(unsigned maxval);

    unsigned maxval() const { return maxval_; }
    // Raises InputError for a sample above maxval.
    std::uint8_t operator()(unsigned sample) const;

    // One row of `count` binary samples, `bytesPerSample` 1 or 2, into 8 bits.
    void scaleRow(const std::uint8_t* src, std::size_t count, int bytesPerSample, std::uint8_t* dst) const;

private:
    unsigned maxval_;
    std::vector<std::uint8_t> table_;
};

// Reads the samples of a plain PPM one after the other, through `fetch`,
// which reads like InputFile::readSome (some bytes at an offset, none at the
// end), a buffer at a time.
class PlainSamples {
public:
    using Fetch = std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer, std::size_t count)>;

    PlainSamples(Fetch fetch, std::uint64_t offset, std::uint64_t expected);

    // The next sample. Raises InputError where the samples end too soon or
    // something else than a number stands.
    unsigned next();

private:
    bool fill();
    int peek();

    Fetch fetch_;
    std::uint64_t offset_;   // of the buffer's end in the file
    std::uint64_t expected_; // samples the header announces
    std::uint64_t read_ = 0; // samples read
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

} // namespace lv::cli
