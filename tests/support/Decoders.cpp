/*
 * Turns picture files into plain RGB by running outside programs. The decoders that take a path
 * run a command, throw with its error text when it exits with anything but 0, and pass its
 * standard output to the PPM parser. A picture held in memory is written to a scratch file first.
 * PNG files can also go through a Python script kept here as a string.
 */
#include "Decoders.h"

#include "Files.h"
#include "Process.h"
#include "TempDir.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace lv::test {

// Throws on a wrong header or too few pixel bytes; bytes after the last pixel are ignored.
Rgb ParsePpm(const std::vector<std::uint8_t>& ppm)
{
    Rgb rgb;
    int maxval = 0;
    int consumed = 0;
    // sscanf needs a terminated string, which the raw bytes are not, so the start is copied into
    // one. The minimum keeps the copy within input shorter than 64 bytes, even empty input.
    const std::string head(ppm.begin(), ppm.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ppm.size(), 64)));
    // %n stores how many characters were read but does not count as a conversion, so a full match
    // returns 3.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &rgb.width, &rgb.height, &maxval, &consumed) != 3 || maxval != 255)
        throw std::runtime_error("not an 8-bit PPM");
    // The 1 is the single whitespace byte between maxval and the pixels. For "P6 3 2 255" and a
    // newline, consumed is 10, the pixels start at 11 and 3 * 2 * 3 = 18 bytes must follow. A
    // space in the format instead would also swallow pixel bytes that happen to be whitespace.
    const std::size_t offset = static_cast<std::size_t>(consumed) + 1;
    const std::size_t size = static_cast<std::size_t>(rgb.width) * static_cast<std::size_t>(rgb.height) * 3;
    if (ppm.size() < offset + size)
        throw std::runtime_error("truncated PPM");
    rgb.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(offset), ppm.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return rgb;
}

Rgb DecodeWithImageMagick(const std::string& path)
{
    // The forced depth of 8 gives a maxval of 255, the only one the parser takes.
    const RunResult r = RunProgram({"convert", path, "-depth", "8", "ppm:-"});
    if (r.exitCode != 0)
        throw std::runtime_error("ImageMagick cannot read " + path + ": " + r.err);
    return ParsePpm(r.out);
}

Rgb DecodeWithImageMagick(const std::vector<std::uint8_t>& file, const std::string& suffix)
{
    // Stays in scope until the decoder has finished, because convert opens the file by its path.
    ScratchDir dir;
    const std::string path = dir.path("picture" + suffix);
    WriteFile(path, file);
    return DecodeWithImageMagick(path);
}

Rgb DecodeWithDjpeg(const std::string& path)
{
    const RunResult r = RunProgram({"djpeg", "-ppm", path});
    if (r.exitCode != 0)
        throw std::runtime_error("djpeg cannot read " + path + ": " + r.err);
    return ParsePpm(r.out);
}

namespace {

// Reads the PNG named by argv[1], writes it to standard output as a P6 PPM.
constexpr const char* kPythonPngReader = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
if data[:8] != b'\x89PNG\r\n\x1a\n':
    sys.exit('no PNG signature')
pos, chunks = 8, []
while pos < len(data):
    if pos + 12 > len(data):
        sys.exit('chunk cut short')
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if len(body) != length or pos + 12 + length > len(data):
        sys.exit('chunk cut short')
    crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
    if zlib.crc32(kind + body) != crc:
        sys.exit('bad checksum in ' + kind.decode('latin-1'))
    chunks.append((kind, body))
    pos += 12 + length
if not chunks or chunks[0][0] != b'IHDR' or chunks[-1][0] != b'IEND':
    sys.exit('IHDR must come first and IEND last')
width, height, depth, colour, method, filtering, interlace = struct.unpack('>IIBBBBB', chunks[0][1])
if (depth, colour, method, filtering, interlace) != (8, 2, 0, 0, 0):
    sys.exit('not 8-bit RGB without interlace: %r' % ((depth, colour, method, filtering, interlace),))
raw = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
stride = width * 3
if len(raw) != height * (stride + 1):
    sys.exit('image data holds %d bytes, not %d' % (len(raw), height * (stride + 1)))
out, prev = bytearray(), bytearray(stride)
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        if kind == 0: p = 0
        elif kind == 1: p = a
        elif kind == 2: p = b
        elif kind == 3: p = (a + b) // 2
        elif kind == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        else: sys.exit('bad filter type %d' % kind)
        line[i] = (line[i] + p) & 255
    out += line
    prev = line
sys.stdout.buffer.write(b'P6 %d %d 255\n' % (width, height) + bytes(out))
)PY";

} // namespace

Rgb DecodeRgbPngWithPython(const std::string& path)
{
    // With -c the path becomes sys.argv[1]. The script's sys.exit(message) prints to standard
    // error and exits with 1, so its reason for refusing a file ends up in the exception.
    const RunResult r = RunProgram({"python3", "-c", kPythonPngReader, path});
    if (r.exitCode != 0)
        throw std::runtime_error("python3 refuses " + path + ": " + r.err);
    return ParsePpm(r.out);
}

} // namespace lv::test
