#include "capture/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <vector>

namespace lv {

namespace {

// A settings file is a few hundred bytes; anything past this is not ours to
// parse or rewrite, so reads give defaults and writes refuse.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;
constexpr qint64 kProfileReadPiece = 64 * 1024;

constexpr QByteArrayView kBom("\xEF\xBB\xBF");

// "[name]" (an unclosed bracket runs to the end of the line) → the trimmed name.
std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    const QByteArrayView t = text.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return t.sliced(1, close < 0 ? t.size() - 1 : close - 1).trimmed();
}

// "key=value" → trimmed key; comments and lines without "=" hold no key.
std::optional<QByteArrayView> keyName(QByteArrayView text, QByteArrayView* value = nullptr)
{
    const QByteArrayView t = text.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    if (value)
        *value = t.sliced(eq + 1).trimmed();
    return t.first(eq).trimmed();
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A section or key name as the lines are searched for it (trimmed). Our names
// are ASCII, and an ASCII line compares byte by byte; any other line is decoded
// and compared by Unicode case folding, which can match an ASCII name too
// (the Kelvin sign folds to "k").
class WantedName {
public:
    explicit WantedName(const QString& name) : name_(name.trimmed())
    {
        if (const QByteArray latin = name_.toLatin1(); isAscii(latin))
            ascii_ = latin;
    }

    bool matches(QByteArrayView candidate) const
    {
        // A name of n UTF-16 units takes n to 3n bytes in UTF-8.
        if (candidate.size() < name_.size() || candidate.size() > 3 * name_.size())
            return false;
        if (!ascii_.isNull() && isAscii(candidate))
            return candidate.size() == ascii_.size()
                && qstrnicmp(candidate.data(), candidate.size(), ascii_.constData(), ascii_.size()) == 0;
        return QString::fromUtf8(candidate).compare(name_, Qt::CaseInsensitive) == 0;
    }

private:
    QString name_;
    QByteArray ascii_; // null when the name is not ASCII
};

// Every character of a value, a leading U+FEFF too: QString::fromUtf8 takes
// that one for a byte order mark and drops it, so it would not read back.
QString valueText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString unquote(const QString& v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

TProfileFile::TProfileFile(QString fileName) : fileName_(std::move(fileName))
{
    QFile f(fileName_);
    if (!f.exists())
        return;
    if (f.size() > kMaxProfileBytes || !f.open(QIODevice::ReadOnly)) {
        readable_ = false;
        tooLarge_ = f.size() > kMaxProfileBytes;
        return;
    }
    // Read in pieces until the end: asking for the most we take in one read
    // would reserve 16 MB for every file of a few hundred bytes.
    for (;;) {
        const QByteArray piece = f.read(kProfileReadPiece);
        data_ += piece;
        if (piece.isEmpty() || data_.size() > kMaxProfileBytes)
            break;
    }
    if (data_.size() > kMaxProfileBytes) {
        readable_ = false;
        tooLarge_ = true;
        data_.clear();
        return;
    }
    // The lines read stay views into data_: no copy and no allocation per line.
    const QByteArray& data = data_;
    auto view = [&data](qsizetype from, qsizetype length) {
        return QByteArray::fromRawData(data.constData() + from, length);
    };
    // A UTF-8 byte order mark (some editors write one) is no part of the
    // first line: behind it, the first section's name would not be seen.
    hasBom_ = data.startsWith(kBom);
    qsizetype start = hasBom_ ? kBom.size() : 0;
    while (start < data.size()) {
        const qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines_.push_back(Line{view(start, data.size() - start), Ending::None});
            break;
        }
        const bool crlf = nl > start && data[nl - 1] == '\r';
        lines_.push_back(Line{view(start, nl - start - (crlf ? 1 : 0)), crlf ? Ending::CrLf : Ending::Lf});
        start = nl + 1;
    }
    if (!lines_.empty() && lines_.front().ending == Ending::CrLf)
        newline_ = Ending::CrLf;
}

// Index range [first, last) of the lines inside the first matching section.
std::optional<TProfileFile::Range> TProfileFile::findSection(const QString& section) const
{
    const WantedName wanted(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (!name || !wanted.matches(*name))
            continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text))
            ++end;
        return Range{i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> TProfileFile::findKey(Range range, const QString& key) const
{
    const WantedName wanted(key);
    for (std::size_t i = range.first; i < range.second; ++i) {
        const auto name = keyName(lines_[i].text);
        if (name && wanted.matches(*name))
            return i;
    }
    return std::nullopt;
}

QString TProfileFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto range = findSection(section);
    const auto at = range ? findKey(*range, key) : std::nullopt;
    if (!at)
        return defaultValue.left(kProfileValueMax);
    QByteArrayView value;
    keyName(lines_[*at].text, &value);
    return unquote(valueText(value)).left(kProfileValueMax);
}

int TProfileFile::readInt(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    const bool negative = text.startsWith(u'-');
    const QString digits = (negative || text.startsWith(u'+')) ? text.mid(1) : text;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString hex = digits.mid(2);
        // Hexadecimal is read as the 32 bits it spells, as the profile format always did.
        const uint u = hex.isEmpty() || hex.startsWith(u'+') || hex.startsWith(u'-') ? 0u : hex.toUInt(&ok, 16);
        value = static_cast<int>(u);
        if (ok && negative)
            value = static_cast<int>(0u - u);
    } else if (!digits.isEmpty() && digits.front().isDigit()) {
        value = text.toInt(&ok, 10);
    }
    return ok ? value : defaultValue;
}

bool TProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break in a name or value would write lines of its own into the file.
    auto breaksLines = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (breaksLines(section) || breaksLines(key) || breaksLines(value) || key.trimmed().isEmpty()
        || key.contains(u'=') || section.contains(u']'))
        return false;

    const QByteArray entry = key.trimmed().toUtf8() + '=' + value.toUtf8();
    if (const auto range = findSection(section)) {
        if (const auto at = findKey(*range, key)) {
            if (lines_[*at].text == entry)
                return true;
            lines_[*at].text = entry;
        } else {
            // After the section's last non-blank line, so blank separators stay below it.
            std::size_t insertAt = range->second;
            while (insertAt > range->first && lines_[insertAt - 1].text.trimmed().isEmpty())
                --insertAt;
            if (insertAt > 0 && lines_[insertAt - 1].ending == Ending::None)
                lines_[insertAt - 1].ending = newline_;
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{entry, newline_});
        }
    } else {
        if (!lines_.empty() && lines_.back().ending == Ending::None)
            lines_.back().ending = newline_;
        lines_.push_back(Line{'[' + section.trimmed().toUtf8() + ']', newline_});
        lines_.push_back(Line{entry, newline_});
    }
    changed_ = true;
    return true;
}

bool TProfileFile::save()
{
    if (!readable_)
        return false; // unreadable or not a settings file: leave it exactly as it is
    if (!changed_)
        return true;
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QSaveFile out(fileName_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Put together first and handed over in one write: a call per line costs
    // more than the copy.
    QByteArray bytes;
    bytes.reserve(data_.size() + 256);
    if (hasBom_)
        bytes += kBom;
    for (const Line& line : lines_) {
        bytes += line.text;
        if (line.ending == Ending::CrLf)
            bytes += "\r\n";
        else if (line.ending == Ending::Lf)
            bytes += '\n';
    }
    if (out.write(bytes) != bytes.size() || !out.commit())
        return false;
    changed_ = false;
    return true;
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
    const QString& fileName)
{
    return TProfileFile(fileName).readString(section, key, defaultValue);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& fileName)
{
    return TProfileFile(fileName).readInt(section, key, defaultValue);
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
    const QString& fileName)
{
    TProfileFile file(fileName);
    return file.writeString(section, key, value) && file.save();
}

} // namespace lv
