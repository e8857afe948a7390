// The settings file as the program reads and writes it: any bytes in the
// file, then every value the program keeps there read (as text and as a
// number), and one written back. Reading never fails; a value written reads
// back as it was, and every other value reads as it did before.
#include "capture/PrivateProfile.h"
#include "capture/SettingsKeys.h"
#include "fuzz/FuzzInput.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLatin1StringView>

#include <array>
#include <vector>

namespace {

using namespace Qt::StringLiterals;

// The names the program keeps, and a few that other files may hold.
const std::array kKeys{lv::settings::kCapturesFolder, lv::settings::kHotKey, lv::settings::kRecordHotKey,
    lv::settings::kBindInDesktop, lv::settings::kRecordFps, lv::settings::kRecordPointer, lv::settings::kCaptureDelay,
    "Formato"_L1, "Izquierda"_L1, "Nombres"_L1, "k"_L1};
const std::array kSections{lv::settings::kSection, "Otra"_L1};

QString path()
{
    static const lv::test::ScratchDir dir;
    return QString::fromStdString(dir.path("Lentevisor.ini"));
}

void writeFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    QFile out(name);
    LV_FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    LV_FUZZ_CHECK(out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size));
}

std::vector<QString> readAll(const lv::TProfileFile& file)
{
    std::vector<QString> values;
    for (const auto section : kSections)
        for (const auto key : kKeys) {
            values.push_back(file.readString(section, key, u"(ninguno)"_s));
            file.readInt(section, key, -7);
        }
    return values;
}

// What a value reads back as: the reader trims blanks and takes off one pair
// of quotes, so only a value that has neither is promised to come back whole.
bool readsBackWhole(const QString& value)
{
    if (value.trimmed() != value || value.size() > lv::kProfileValueMax)
        return false;
    return value.size() < 2 || !((value.front() == u'"' || value.front() == u'\'') && value.back() == value.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString name = path();
    writeFile(name, data, size);
    lv::TProfileFile file(name);
    const std::vector<QString> before = readAll(file);

    // The value written: the input's last line, as text from a dialog would be.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString value = QString::fromUtf8(bytes.sliced(bytes.lastIndexOf('\n') + 1));
    const std::size_t which = size % kKeys.size();
    const auto section = kSections[(size / kKeys.size()) % kSections.size()];
    if (!file.writeString(section, kKeys[which], value) || !file.save())
        return 0;

    const lv::TProfileFile again(name);
    const std::vector<QString> after = readAll(again);
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool written = i == (section == kSections[0] ? 0 : kKeys.size()) + which;
        if (!written)
            LV_FUZZ_CHECK(after[i] == before[i]);
        else if (readsBackWhole(value))
            LV_FUZZ_CHECK(after[i] == value);
    }
    return 0;
}
