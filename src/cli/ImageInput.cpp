#include "cli/ImageInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace lv::cli {

namespace {

// A gigabyte of file is far more than any picture we accept needs.
constexpr long kMaxFileBytes = 1L << 30;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::vector<std::uint8_t> readWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw InputError("cannot open \"" + path + "\": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > static_cast<std::size_t>(kMaxFileBytes))
            throw InputError("\"" + path + "\" is too large");
        if (n < sizeof chunk)
            break;
    }
    if (std::ferror(file.get()))
        throw InputError("cannot read \"" + path + "\": " + std::strerror(errno));
    return bytes;
}

} // namespace

Bitmap ReadInputImage(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(path);
    static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    try {
        if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6')
            return DecodePpm(bytes);
        if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0)
            return DecodePng(bytes);
    } catch (const InputError& e) {
        throw InputError("\"" + path + "\": " + e.what());
    }
    throw InputError("\"" + path + "\" is neither a binary PPM (P6) nor a PNG file");
}

} // namespace lv::cli
