#include "cli/RecordingFile.h"

#include "cli/OutputTarget.h"
#include "platform/Errors.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace lv::cli {

namespace {

// "FOLDER/NAME.recording-XXXXXX.EXT" for "NAME.EXT", made and left empty;
// its name is returned. Raises StreamError.
std::string makeStagedFile(const std::string& folder, const std::string& target)
{
    if (target.empty()) // standard output
        return makeStagedFile(folder, "lentevisor-cli.gif");
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto dot = base.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? base.substr(0, dot) : base;
    const std::string extension = hasExtension ? base.substr(dot) : std::string();
    std::string name = folder + (folder.ends_with('/') ? "" : "/") + stem + ".recording-XXXXXX" + extension;
    const int fd = ::mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0)
        throw StreamError("Cannot create file \"" + name + "\". " + std::strerror(errno));
    ::close(fd);
    return name;
}

} // namespace

RecordingFile::RecordingFile(const std::string& target) : target_(std::make_unique<OutputTarget>(target))
{
    if (target_->way() == OutputTarget::Way::NewFile) {
        // Never over something that came meanwhile: that would be lost unasked.
        file_ = std::make_unique<FileStream>(target_->path(), FileCreation::NewOnly);
        return;
    }
    staged_ = makeStagedFile(target_->stagingFolder(), target_->path());
    try {
        file_ = std::make_unique<FileStream>(staged_, FileCreation::ReplaceExisting);
    } catch (...) {
        ::unlink(staged_.c_str());
        throw;
    }
}

RecordingFile::~RecordingFile()
{
    file_.reset();
    if (!staged_.empty() && !keep_)
        ::unlink(staged_.c_str());
}

const std::string& RecordingFile::path() const
{
    return staged_.empty() ? target_->path() : staged_;
}

void RecordingFile::finish()
{
    // Its folder removed meanwhile (or the file moved away), the recording
    // is nowhere to be found: a failure, not a file to name.
    if (!file_->isAtItsPath())
        throw StreamError("The recording \"" + path() + "\" is no longer in its folder");
    file_.reset();
    if (staged_.empty())
        return;
    keep_ = true; // from here on it is never removed unasked: complete, it stays if it cannot be put in place
    target_->deliver(staged_);
    ::unlink(staged_.c_str()); // where it was copied into FILE; a rename took it already
}

} // namespace lv::cli
