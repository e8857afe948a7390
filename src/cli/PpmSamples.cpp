/*
 * Turns stored samples into 8-bit values in two independent parts. One scales through a table
 * built once per maxval, so that a sample costs a range check and a lookup. The other parses
 * decimal text: next() looks at bytes through peek(), which calls fill() when the buffer is used
 * up, so a number may straddle two reads.
 */
#include "cli/PpmSamples.h"

#include "cli/ImageInput.h"

#include <string>
#include <utility>

namespace lv::cli {

SampleScale::SampleScale(unsigned maxval) : maxval_(maxval), table_(maxval + 1)
{
    // Adding maxval / 2 before dividing rounds to the nearest: with maxval 2, sample 1 gives (255
    // + 1) / 2 = 128.
    for (unsigned v = 0; v <= maxval; ++v)
        table_[v] = static_cast<std::uint8_t>((v * 255u + maxval / 2) / maxval);
}

std::uint8_t SampleScale::operator()(unsigned sample) const
{
    // Keeps the lookup inside the table, which has maxval + 1 entries.
    if (sample > maxval_)
        throw InputError("PPM sample " + std::to_string(sample) + " is above maxval " + std::to_string(maxval_));
    return table_[sample];
}

void SampleScale::scaleRow(const std::uint8_t* src, std::size_t count, int bytesPerSample, std::uint8_t* dst) const
{
    if (bytesPerSample == 1) {
        for (std::size_t i = 0; i < count; ++i)
            dst[i] = (*this)(src[i]);
    } else {
        for (std::size_t i = 0; i < count; ++i, src += 2)
            dst[i] = (*this)(static_cast<unsigned>(src[0]) << 8 | src[1]);
    }
}

namespace {

// Big enough that a picture is read in few pieces, small enough that a pipe
// is read little past the picture's end.
constexpr std::size_t kBufferBytes = 64 << 10;

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

PlainSamples::PlainSamples(Fetch fetch, std::uint64_t offset, std::uint64_t expected)
    : fetch_(std::move(fetch)), offset_(offset), expected_(expected), buffer_(kBufferBytes)
{
}

bool PlainSamples::fill()
{
    pos_ = 0;
    end_ = fetch_(offset_, buffer_.data(), buffer_.size());
    offset_ += end_;
    return end_ > 0;
}

// Does not step past the byte; -1, neither space nor digit, stands for the end of the data.
int PlainSamples::peek()
{
    if (pos_ == end_ && !fill())
        return -1;
    return buffer_[pos_];
}

unsigned PlainSamples::next()
{
    for (int c = peek();; c = peek()) {
        if (c == '#') // some writers comment between the samples too
            while ((c = peek()) >= 0 && c != '\n' && c != '\r')
                ++pos_;
        else if (isSpace(c))
            ++pos_;
        else
            break;
    }
    int c = peek();
    if (c < 0)
        throw InputError("PPM pixel data is truncated (" + std::to_string(read_) + " of " + std::to_string(expected_)
            + " samples)");
    if (c < '0' || c > '9')
        throw InputError("PPM sample " + std::to_string(read_ + 1) + " is not a number");
    unsigned value = 0;
    for (; c >= '0' && c <= '9'; c = peek()) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked at each digit, so value stays below 655360 and cannot wrap.
        if (value > 65535)
            throw InputError("PPM sample " + std::to_string(read_ + 1) + " is above 65535");
        ++pos_;
    }
    // "12#" and a "12" that ends the data are whole numbers, "12a" is not.
    if (c >= 0 && !isSpace(c) && c != '#')
        throw InputError("PPM sample " + std::to_string(read_ + 1) + " is not a number");
    ++read_;
    return value;
}

} // namespace lv::cli
