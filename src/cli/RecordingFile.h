#pragma once
// The file `record -o FILE` writes into while the recording lasts. A
// recording is written as it goes, each frame on disk as it comes, so that
// one cut short (SIGKILL, a crash, the machine going down) keeps what was
// recorded; where that happens depends on what FILE is:
// - nothing yet: the recording is written at FILE itself, which holds it
//   however the program ends;
// - anything else (a file to replace, a FIFO, a device, standard output,
//   see cli/OutputTarget.h): into a file of its own,
//   "NAME.recording-XXXXXX.EXT" beside FILE (for a FIFO, a device or
//   standard output, in $TMPDIR), which is put in
//   FILE's place only once the recording is finished. Until then FILE stays
//   as it was; a recording that fails is removed, one that is killed stays
//   under that name for the user to find.
#include "platform/Stream.h"

#include <memory>
#include <string>

namespace lv::cli {

class OutputTarget;

class RecordingFile {
public:
    // Looks at `target` and makes the file. Raises OutputError when the
    // target cannot be written (a folder, say), StreamError when the file
    // cannot be made.
    explicit RecordingFile(const std::string& target);
    // Unfinished: a file of its own is removed (FILE is as it was), FILE
    // itself is left with what was written.
    ~RecordingFile();

    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    FileStream& stream() { return *file_; }
    // Whether a write was refused for want of space.
    bool outOfSpace() const { return file_ != nullptr && file_->outOfSpace(); }
    // Where the recording is being written.
    const std::string& path() const;
    // Closes the file and puts it in FILE's place. Raises StreamError when
    // the file is no longer at path() (its folder was removed), OutputError
    // when it cannot be put in place; the recording then stays at path().
    void finish();

private:
    std::unique_ptr<OutputTarget> target_;
    std::string staged_; // empty: written at FILE itself
    std::unique_ptr<FileStream> file_;
    bool keep_ = false;
};

} // namespace lv::cli
