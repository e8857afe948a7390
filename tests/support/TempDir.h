#pragma once
// Scratch folders that go away with the test, and a tiny file system for
// running out of room on purpose.
#include <cstddef>
#include <filesystem>
#include <string>

namespace lv::test {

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

} // namespace lv::test
