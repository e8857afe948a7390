#pragma once
// Where a picture goes when the user names the file itself (convert's OUTPUT,
// capture -o FILE) or asks for standard output ("-"). The writers make the
// whole file first, in a private folder of its own (cli/PrivateFolder.h);
// only a finished file is then put in place as cli/OutputTarget.h says:
// renamed onto FILE in one step, so that FILE is never seen half written nor
// lost to a failed capture, or copied into what FILE is (standard output, a
// FIFO, a device), so that a failure sends nothing down it. The folder goes
// away with this object, whatever happened.
#include "platform/Errors.h"

#include <memory>
#include <string>

namespace lv::cli {

// The target could not be written, or its private folder could not be made.
class OutputError : public Error {
public:
    using Error::Error;
};

class OutputTarget;
class PrivateFolder;

class StagedOutput {
public:
    // `target` is a file name or kStandardStream. Looks at the target and
    // makes the private folder: beside the target, so that the rename stays
    // on its file system, or, where the bytes are copied, in $TMPDIR (else
    // /tmp). Raises OutputError.
    explicit StagedOutput(std::string target);
    ~StagedOutput();

    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The private folder, without a slash at the end.
    const std::string& folder() const;
    // The target as messages name it: quoted, or "standard output".
    std::string targetName() const;

    // Puts the finished file `written`, made inside folder(), in place.
    // Raises OutputError.
    void deliver(const std::string& written) const;

private:
    std::unique_ptr<OutputTarget> target_;
    std::unique_ptr<PrivateFolder> folder_;
};

} // namespace lv::cli
