// lentevisor-cli's command line: the input is the arguments, apart at NUL
// bytes. Bad arguments are refused (UsageError); arguments taken give options
// within the ranges the commands rely on.
#include "cli/CliOptions.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <limits>

namespace {

using namespace lv::cli;

// A rectangle taken is one a QRect holds: not empty, its far edges within int.
bool isRectangle(lv::CaptureMode mode, int x, int y, int width, int height)
{
    return mode != lv::CaptureMode::Frame
        || (width >= 1 && height >= 1 && std::int64_t{x} + width <= std::numeric_limits<int>::max()
            && std::int64_t{y} + height <= std::numeric_limits<int>::max());
}

void checkTaken(const CliOptions& o)
{
    if (o.help) {
        LV_FUZZ_CHECK(!HelpText(o.helpFor).empty());
        return;
    }
    if (o.version)
        return;
    switch (o.command) {
    case CliCommand::Convert:
        // An empty INPUT or OUTPUT is taken: it names no file, and opening it says so.
        LV_FUZZ_CHECK(o.depth == 32 || o.depth == 24 || o.depth == 16);
        LV_FUZZ_CHECK(o.quality >= 1 && o.quality <= 100);
        LV_FUZZ_CHECK(o.kind != lv::OutputFormat::Clipboard);
        LV_FUZZ_CHECK(!o.reductionBits || (*o.reductionBits >= 1 && *o.reductionBits <= 8));
        break;
    case CliCommand::Capture: {
        const CaptureOptions& c = o.capture;
        LV_FUZZ_CHECK(isRectangle(c.mode, c.x, c.y, c.width, c.height));
        LV_FUZZ_CHECK(c.palette >= 0 && c.palette <= 3);
        LV_FUZZ_CHECK(c.quality >= 1 && c.quality <= 100);
        LV_FUZZ_CHECK(c.delay.count() >= 0 && c.delay.count() <= std::int64_t{kMaxDelaySeconds} * 1000000);
        LV_FUZZ_CHECK(!c.output || !c.output->empty());
        LV_FUZZ_CHECK(!c.folder || !c.folder->empty());
        break;
    }
    case CliCommand::Record: {
        const RecordOptions& r = o.record;
        LV_FUZZ_CHECK(isRectangle(r.mode, r.x, r.y, r.width, r.height));
        LV_FUZZ_CHECK(r.durationUs > 0 && r.durationUs <= std::int64_t{RecordOptions::kMaxRecordSeconds} * 1000000);
        LV_FUZZ_CHECK(r.fps >= 1 && r.fps <= RecordOptions::kMaxRecordFps);
        LV_FUZZ_CHECK(!r.output.empty());
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto args = lv::fuzz::SplitInput(data, size, '\0', 64);
    try {
        checkTaken(ParseCliArguments(args));
    } catch (const UsageError& e) {
        LV_FUZZ_CHECK(*e.what() != '\0');
    }
    return 0;
}
