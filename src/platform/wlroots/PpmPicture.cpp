/*
 * Checks a binary PPM held in memory and copies its pixels into a 32-bit bitmap. ParsePpm lets a
 * HeaderReader walk the text header, then returns a view of the sample bytes after it, without
 * copying them. CopyPpmInto takes that view later, so the file's bytes must outlive the
 * PpmPicture.
 */
#include "platform/wlroots/PpmPicture.h"

#include "desktop/DesktopFailure.h"
#include "platform/Errors.h"

#include <limits>
#include <string>

namespace lv {

namespace {

[[noreturn]] void notPpm(const std::string& why)
{
    throw DesktopError(DesktopFailure::Refused, "grim's picture is not a PPM image: " + why);
}

bool isSpace(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the header's numbers: whitespace and # comments before each, one
// whitespace byte after the last.
class HeaderReader {
public:
    explicit HeaderReader(std::span<const std::uint8_t> file) : file_(file) {}

    int number(const char* what)
    {
        // The numbers share one position, so they must be asked for in the order the header holds
        // them: width, height, maximum value.
        skipSpaceAndComments();
        long long value = 0;
        std::size_t digits = 0;
        while (pos_ < file_.size() && file_[pos_] >= '0' && file_[pos_] <= '9') {
            value = value * 10 + (file_[pos_++] - '0');
            // Tested after each digit: the value before the next multiplication is at most
            // 2147483647, so ten times it still fits a long long however many digits follow.
            if (value > std::numeric_limits<int>::max())
                notPpm(std::string(what) + " too large");
            ++digits;
        }
        if (digits == 0)
            notPpm(std::string("no ") + what + " in the header");
        return static_cast<int>(value);
    }

    // The single whitespace byte that ends the header.
    std::size_t endOfHeader()
    {
        // Exactly one byte is skipped here, since a sample may have the same value as a space or a
        // newline and would be lost if more were taken.
        if (pos_ >= file_.size() || !isSpace(file_[pos_]))
            notPpm("the header does not end");
        return pos_ + 1;
    }

private:
    void skipSpaceAndComments()
    {
        while (pos_ < file_.size()) {
            if (isSpace(file_[pos_])) {
                ++pos_;
            } else if (file_[pos_] == '#') {
                while (pos_ < file_.size() && file_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    std::span<const std::uint8_t> file_;
    // Starts behind the two bytes "P6", which ParsePpm has checked before it makes the reader.
    std::size_t pos_ = 2;
};

} // namespace

PpmPicture ParsePpm(std::span<const std::uint8_t> file)
{
    if (file.size() < 2 || file[0] != 'P' || file[1] != '6')
        notPpm(file.empty() ? "it is empty" : "it does not start with P6");
    HeaderReader header(file);
    const int width = header.number("width");
    const int height = header.number("height");
    const int maxValue = header.number("maximum value");
    if (maxValue != 255)
        notPpm("samples of " + std::to_string(maxValue) + " levels, not 255");
    const std::size_t start = header.endOfHeader();
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    // The subtraction cannot wrap, because endOfHeader() returns at most the file's size. A 2x2
    // picture needs 12 bytes; bytes beyond those are left out of the view.
    if (file.size() - start < bytes)
        notPpm("it ends after " + std::to_string(file.size() - start) + " of " + std::to_string(bytes)
            + " bytes of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    return {QSize(width, height), file.subspan(start, bytes)};
}

void CopyPpmInto(const PpmPicture& picture, Bitmap& target, QPoint at)
{
    if (target.pixelFormat() != PixelFormat::Bits32 || at.x() < 0 || at.y() < 0
        || at.x() + picture.size.width() > target.width() || at.y() + picture.size.height() > target.height())
        throw InvalidGraphicOperation("the PPM picture does not fit the 32-bit bitmap");
    const auto width = static_cast<std::size_t>(picture.size.width());
    for (int y = 0; y < picture.size.height(); ++y) {
        const std::uint8_t* from = picture.samples.data() + static_cast<std::size_t>(y) * width * 3;
        std::uint8_t* to = target.row(at.y() + y) + static_cast<std::size_t>(at.x()) * 4;
        // Three bytes are read and four written for each pixel, with red and blue changing places:
        // samples 10, 20, 30 are stored as 30, 20, 10, 0.
        for (std::size_t x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0;
        }
    }
}

} // namespace lv
