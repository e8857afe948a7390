/*
 * Reads and writes whole files in binary mode, so no line ending is translated.
 */
#include "Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lv::test {

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open makes the write fail too, so this one check reports both.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace lv::test
