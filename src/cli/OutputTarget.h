#pragma once
// The file a command is told to write (convert's OUTPUT, capture's and
// record's -o), looked at before anything is written: what stands there now
// decides where the new file is made and how it gets there once complete.
//
// - Nothing yet: the file is made beside it and renamed into place.
// - A regular file: made beside it and renamed over it in one step, with the
//   old file's permissions, owner and group; the old file stays whole until
//   then. Where the owner cannot be kept, the bytes are written into the old
//   file instead (see below).
// - A symbolic link: followed, link after link, as the shell's `>` does; the
//   file it leads to is the target, the link stays a link.
// - A FIFO, a device, a terminal, a link of /proc (/dev/null, /dev/stdout):
//   written into, as the shell's `>` and cp do; the bytes are made elsewhere
//   first, so that a failure sends nothing.
// - A regular file with other hard links, or in a folder we may not write:
//   written into in place, so that every name of it sees the new picture (a
//   rename would leave the other names on the old one). It cannot be done in
//   one step: the space is reserved first where the file system can, so that
//   a full disk is found before the old bytes are touched.
// - A folder: refused.
#include "cli/StagedOutput.h"

#include <string>

namespace lv::cli {

class OutputTarget {
public:
    enum class Way {
        StandardOutput, // "-": the bytes go to standard output
        NewFile,        // nothing there: renamed into place
        Replace,        // a regular file: renamed over it, keeping its mode, owner and group
        WriteThrough,   // written into what is there
    };

    // `target` is a file name or kStandardStream. Raises OutputError when
    // the target cannot be written whatever we do (a folder, a link loop,
    // a folder on the way that cannot be searched).
    explicit OutputTarget(std::string target);

    Way way() const { return way_; }
    // The file that ends up written: the target with its links followed.
    const std::string& path() const { return path_; }
    // The target as messages name it: the user's spelling, quoted, or "standard output".
    std::string name() const;
    // Where the new file is made first: beside path() where it is to be
    // renamed into place, or written into a regular file whose folder we may
    // write; else $TMPDIR (or /tmp).
    const std::string& stagingFolder() const { return stagingFolder_; }
    bool stagedBeside() const { return stagedBeside_; }

    // Puts the finished file `written` (made in stagingFolder()) in place as
    // way() says; `written` may be gone afterwards. Raises OutputError.
    void deliver(const std::string& written) const;

private:
    std::string target_;
    std::string path_;
    std::string stagingFolder_;
    bool stagedBeside_ = false;
    Way way_ = Way::NewFile;
};

// The folder part of a file name ("." for a bare name).
std::string FolderOf(const std::string& file);
// $TMPDIR, else /tmp.
std::string TemporaryFolder();

} // namespace lv::cli
