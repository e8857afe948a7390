/*
 * Creates a uniquely named scratch folder and deletes it on destruction; the tmpfs variant mounts
 * over such a folder. Its destructor body runs before its member's, so the mount is detached
 * before the folder is removed.
 */
#include "TempDir.h"

#include <stdexcept>
#include <sys/mount.h>
#include <system_error>
#include <unistd.h>

namespace lv::test {

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the six X characters in place, so afterwards the string holds the real
    // name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "lv_test_XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
}

ScratchDir::~ScratchDir()
{
    // A test may have taken the rights away to see a write fail.
    std::error_code ec;
    // The error_code overloads report failure through ec instead of throwing out of a destructor.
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

} // namespace lv::test
