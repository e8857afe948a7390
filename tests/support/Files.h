#pragma once
// Whole files in and out as bytes; both raise std::runtime_error naming the
// path when the file cannot be read or written.
#include <cstdint>
#include <string>
#include <vector>

namespace lv::test {

std::vector<std::uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace lv::test
