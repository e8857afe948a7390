#pragma once
// What the fuzz targets share: an input cut into parts, and a check that
// reports a broken promise the way the sanitizers report theirs (a message,
// then abort), so that the engine keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

namespace lv::fuzz {

// The input's bytes as text, cut at every `separator` (at most `most` parts,
// the last one taking the rest).
inline std::vector<std::string_view> SplitInput(const std::uint8_t* data, std::size_t size, char separator,
    std::size_t most)
{
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (parts.size() + 1 < most) {
        const auto at = rest.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    parts.push_back(rest);
    return parts;
}

// Takes `count` bytes off the front of the input as a little-endian number
// (fewer when the input is shorter).
inline std::uint64_t TakeNumber(std::span<const std::uint8_t>& input, std::size_t count)
{
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < count && i < input.size(); ++i)
        value |= std::uint64_t{input[i]} << (8 * i);
    input = input.subspan(i);
    return value;
}

[[noreturn]] inline void Broken(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
    std::abort();
}

} // namespace lv::fuzz

// Like assert(), in every build type.
#define LV_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::lv::fuzz::Broken(#condition, __FILE__, __LINE__))
