// The capture's file name: the user's pattern expanded for a window title at
// some moment, then made unique in the captures folder and cut to the file
// system's limit, as a capture does it. The name stays one name in that
// folder (no "/", no NUL, no control character), fits the limit, and a
// second name differs from a first one that is now taken. A name that cannot
// fit is refused (NameTooLongError).
#include "capture/CaptureFileName.h"
#include "capture/NamePattern.h"
#include "fuzz/FuzzInput.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QFile>

namespace {

using namespace Qt::StringLiterals;

const QString& folder()
{
    static const lv::test::ScratchDir dir;
    static const QString name = QString::fromStdString(dir.path(""));
    return name;
}

void checkName(const QString& name, const QString& extension, std::size_t limit)
{
    LV_FUZZ_CHECK(!name.contains(u'/'));
    for (const QChar c : name)
        LV_FUZZ_CHECK(c.category() != QChar::Other_Control);
    LV_FUZZ_CHECK(static_cast<std::size_t>(QFile::encodeName(name + extension).size()) <= limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    // The file system's limit (a small one too, so that titles are cut), the
    // capture number and the moment come first; the pattern and the title
    // follow, apart at the first 0xFF (a byte no UTF-8 text holds).
    const std::size_t limit = 1 + lv::fuzz::TakeNumber(input, 1) * 2;
    const int count = static_cast<int>(lv::fuzz::TakeNumber(input, 4));
    const auto msecs = static_cast<qint64>(lv::fuzz::TakeNumber(input, 6)) - (qint64{1} << 46);
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    const auto parts = lv::fuzz::SplitInput(input.data(), input.size(), '\xFF', 2);
    const QString pattern = QString::fromUtf8(parts[0]);
    const QString title = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();

    const QString extension = u".jpg"_s;
    lv::TCaptureFileNames names(folder(), extension, title,
        [&](const QString& t) { return lv::ExpandNamePattern(pattern, t, count, [&] { return moment; }); }, limit);
    try {
        const QString first = names.next();
        checkName(first, extension, limit);
        QFile taken(folder() + first + extension);
        if (!taken.open(QIODevice::WriteOnly))
            return 0; // a name the file system refuses for its own reasons ("." and "..")
        const QString second = names.next();
        taken.remove();
        checkName(second, extension, limit);
        LV_FUZZ_CHECK(second != first);
    } catch (const lv::NameTooLongError&) {
    }
    return 0;
}
