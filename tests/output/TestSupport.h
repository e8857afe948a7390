#pragma once
// Helpers shared by the output and command-line tests: a scratch folder,
// file access, running an external decoder, fault-injecting streams and
// asymmetric test pictures.
#include "platform/Bitmap.h"
#include "platform/Stream.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lvtest {

// A fresh folder under the temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A small tmpfs mounted on a fresh folder (needs the right to mount; check
// mounted()), unmounted and removed afterwards. With readOnly it refuses
// every new file, even to root.
class SmallTmpfs {
public:
    explicit SmallTmpfs(std::size_t bytes, bool readOnly = false);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    std::string path(const std::string& name) const { return (dir_.dir() / name).string(); }

private:
    ScratchDir dir_;
    bool mounted_ = false;
};

std::vector<std::uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

struct RunResult {
    int exitCode = -1;
    std::vector<std::uint8_t> out; // standard output
    std::string err;               // standard error
};
// Runs a program (looked up on PATH) with an argument vector, no shell.
RunResult run(const std::vector<std::string>& argv);

// Decodes a picture file with ImageMagick into width, height and RGB bytes.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // red, green, blue, top row first
    const std::uint8_t* at(int x, int y) const { return pixels.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
};
Rgb decodeWithImageMagick(const std::string& path);
// Decodes a JPEG with libjpeg-turbo's djpeg.
Rgb decodeWithDjpeg(const std::string& path);
// Parses a binary PPM (P6, maxval 255) held in memory.
Rgb parsePpm(const std::vector<std::uint8_t>& ppm);

// Little-endian field readers.
unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at);

// A stream that takes `room` bytes in all and then refuses, like a disk that
// fills up, and remembers the size of every write it was asked for.
class FillingStream : public lv::Stream {
public:
    explicit FillingStream(std::size_t room) : room_(room) {}
    std::size_t write(const void* data, std::size_t count) override;
    std::size_t read(void*, std::size_t) override { return 0; }
    std::int64_t seek(std::int64_t, lv::SeekOrigin) override { return static_cast<std::int64_t>(data.size()); }
    std::vector<std::uint8_t> data;
    std::vector<std::size_t> writes;

private:
    std::size_t room_;
};

// The colour of pixel (x, y) of the standard test picture: asymmetric, with
// red beside blue, so flips, swapped channels and lost padding show.
struct Color {
    std::uint8_t r, g, b;
};
Color testColor(int x, int y, int width, int height);
// A 24-bit picture of the test colours.
lv::Bitmap testPicture(int width, int height);
// The test picture as a device-dependent capture of the given format (32, 24
// or 16 bits 5-6-5; 15 bits 5-5-5).
lv::Bitmap testCapture(int width, int height, lv::PixelFormat format);

} // namespace lvtest
