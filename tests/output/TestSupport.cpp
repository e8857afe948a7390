#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lvtest {

ScratchDir::ScratchDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "lv_test_XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

SmallTmpfs::SmallTmpfs(std::size_t bytes, bool readOnly)
{
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", dir_.dir().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    if (mounted_)
        ::umount2(dir_.dir().c_str(), MNT_DETACH);
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

RunResult run(const std::vector<std::string>& argv)
{
    ScratchDir scratch;
    const std::string errPath = scratch.path("stderr");
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    RunResult result;
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot run " + argv[0]);
    }
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        result.out.insert(result.out.end(), buf, buf + n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto err = readFile(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}

Rgb parsePpm(const std::vector<std::uint8_t>& ppm)
{
    Rgb rgb;
    int maxval = 0;
    int consumed = 0;
    const std::string head(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ppm.size(), 64)));
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &rgb.width, &rgb.height, &maxval, &consumed) != 3 || maxval != 255)
        throw std::runtime_error("not an 8-bit PPM");
    const std::size_t offset = static_cast<std::size_t>(consumed) + 1;
    const std::size_t size = static_cast<std::size_t>(rgb.width) * static_cast<std::size_t>(rgb.height) * 3;
    if (ppm.size() < offset + size)
        throw std::runtime_error("truncated PPM");
    rgb.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(offset), ppm.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return rgb;
}

Rgb decodeWithImageMagick(const std::string& path)
{
    const RunResult r = run({"convert", path, "-depth", "8", "ppm:-"});
    if (r.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + path + ": " + r.err);
    return parsePpm(r.out);
}

Rgb decodeWithDjpeg(const std::string& path)
{
    const RunResult r = run({"djpeg", "-ppm", path});
    if (r.exitCode != 0)
        throw std::runtime_error("djpeg cannot read " + path + ": " + r.err);
    return parsePpm(r.out);
}

unsigned le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<unsigned>(b.at(at) | (b.at(at + 1) << 8));
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return le16(b, at) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

std::size_t FillingStream::write(const void* bytes, std::size_t count)
{
    writes.push_back(count);
    const std::size_t n = count < room_ ? count : room_;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    data.insert(data.end(), p, p + n);
    room_ -= n;
    return n;
}

Color testColor(int x, int y, int width, int height)
{
    // Left third red, then blue, then a gradient; the top row green on its
    // left half; the bottom-right pixel white. Nothing is symmetric.
    if (x == width - 1 && y == height - 1)
        return {255, 255, 255};
    if (y == 0 && x < (width + 1) / 2)
        return {0, 255, 0};
    if (x < (width + 2) / 3)
        return {255, 0, 0};
    if (x < 2 * (width + 2) / 3)
        return {0, 0, 255};
    return {static_cast<std::uint8_t>(40 + 7 * x % 200), static_cast<std::uint8_t>(200 - 9 * y % 180), 96};
}

lv::Bitmap testPicture(int width, int height)
{
    lv::Bitmap picture(width, height, lv::PixelFormat::Bits24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            const Color c = testColor(x, y, width, height);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return picture;
}

lv::Bitmap testCapture(int width, int height, lv::PixelFormat format)
{
    lv::Bitmap capture(width, height, format, true);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = capture.row(y);
        for (int x = 0; x < width; ++x) {
            const Color c = testColor(x, y, width, height);
            switch (format) {
            case lv::PixelFormat::Bits32:
                row[4 * x] = c.b;
                row[4 * x + 1] = c.g;
                row[4 * x + 2] = c.r;
                row[4 * x + 3] = 0xA5; // the display's spare byte may hold anything
                break;
            case lv::PixelFormat::Bits24:
                row[3 * x] = c.b;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.r;
                break;
            case lv::PixelFormat::Bits16:
            case lv::PixelFormat::Bits15: {
                const bool six = format == lv::PixelFormat::Bits16;
                const unsigned v = six ? ((c.r >> 3u) << 11) | ((c.g >> 2u) << 5) | (c.b >> 3u)
                                       : ((c.r >> 3u) << 10) | ((c.g >> 3u) << 5) | (c.b >> 3u);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            default:
                throw std::logic_error("testCapture: not a true-colour format");
            }
        }
    }
    return capture;
}

} // namespace lvtest
