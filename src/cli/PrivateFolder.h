#pragma once
// A folder of our own, `.lentevisor-cli-XXXXXX`, where a file is made whole
// before it is moved or copied to where it belongs. It goes away with its
// files when this object does, and when SIGINT, SIGTERM or SIGHUP ends the
// process meanwhile (each that was not ignored). What only SIGKILL or a
// crash leaves behind is cleared by the next one made in the same folder.
//
// The folder is held with an flock(2) on it while it is in use, so that a
// leftover is known for one: ours (same user), nobody holds it, and it has
// not changed for a minute (folders of older versions, which took no lock).
#include <string>

namespace lv::cli {

class PrivateFolder {
public:
    // Clears leftovers in `parent`, then makes the folder there. Raises
    // OutputError(failureText + the system's reason) when it cannot be made.
    PrivateFolder(const std::string& parent, const std::string& failureText);
    ~PrivateFolder();

    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Without a slash at the end.
    const std::string& path() const { return path_; }

    // The beginning of the folders' names.
    static constexpr const char* kPrefix = ".lentevisor-cli-";

private:
    std::string path_;
    int fd_ = -1;   // the folder, open and locked while it lives
    int slot_ = -1; // where the signal handler finds it
};

// Removes the leftovers of killed runs in `parent` (see above); best effort,
// silent.
void ClearLeftoverPrivateFolders(const std::string& parent) noexcept;

} // namespace lv::cli
