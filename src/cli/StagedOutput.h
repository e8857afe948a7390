#pragma once
// Where a picture goes when the user names the file itself (capture -o FILE)
// or asks for standard output ("-"). The writers make the whole file first,
// in a private folder of its own; only a finished file is then moved into
// place, in one rename, so that FILE is replaced in one step and is never
// seen half written nor lost to a failed capture; or copied to standard
// output, so that a failure sends nothing down the pipe. The folder goes
// away with this object, whatever happened.
#include "platform/Errors.h"

#include <string>

namespace lv::cli {

// The target could not be written, or its private folder could not be made.
class OutputError : public Error {
public:
    using Error::Error;
};

class StagedOutput {
public:
    // `target` is a file name or kStandardStream. Makes the private folder:
    // beside the target, so that the rename stays on its file system, or,
    // for standard output, in $TMPDIR (else /tmp). Raises OutputError.
    explicit StagedOutput(std::string target);
    ~StagedOutput();

    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The private folder, without a slash at the end.
    const std::string& folder() const { return folder_; }
    // The target as messages name it: quoted, or "standard output".
    std::string targetName() const;

    // Moves the finished file `written`, made inside folder(), onto the
    // target, or copies it to standard output. Raises OutputError.
    void deliver(const std::string& written) const;

private:
    std::string target_;
    std::string folder_;
};

} // namespace lv::cli
