/*
 * Ties a target to a private folder: the target is examined first, because it decides where the
 * folder is made, and later puts the finished file in place.
 */
#include "cli/StagedOutput.h"

#include "cli/OutputTarget.h"
#include "cli/PrivateFolder.h"

#include <utility>

namespace lv::cli {

StagedOutput::StagedOutput(std::string target) : target_(std::make_unique<OutputTarget>(std::move(target)))
{
    const std::string& parent = target_->stagingFolder();
    // Ends in ": " because PrivateFolder appends the system's reason.
    const std::string failure = target_->stagedBeside() ? "cannot write " + targetName() + ": "
                                                        : "cannot make a temporary folder in \"" + parent + "\": ";
    folder_ = std::make_unique<PrivateFolder>(parent, failure);
}

// Defined here, where the types both pointers own are complete.
StagedOutput::~StagedOutput() = default;

const std::string& StagedOutput::folder() const
{
    return folder_->path();
}

std::string StagedOutput::targetName() const
{
    return target_->name();
}

void StagedOutput::deliver(const std::string& written) const
{
    target_->deliver(written);
}

} // namespace lv::cli
