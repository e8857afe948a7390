#include "capture/PrivateProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <vector>

namespace lv {

namespace {

// A settings file is a few hundred bytes; anything past this is not ours to
// parse or rewrite, so reads give defaults and writes refuse.
constexpr qint64 kMaxProfileBytes = 16 * 1024 * 1024;

struct Line {
    QByteArray text;       // without its terminator
    QByteArray terminator; // "\n", "\r\n" or empty for a last line without one
};

struct Profile {
    std::vector<Line> lines;
    QByteArray newline = "\n"; // the file's own style, kept for lines we add
};

std::optional<Profile> load(const QString& fileName, bool& exists)
{
    Profile p;
    QFile f(fileName);
    exists = f.exists();
    if (!exists)
        return p;
    if (f.size() > kMaxProfileBytes || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = f.read(kMaxProfileBytes + 1);
    if (data.size() > kMaxProfileBytes)
        return std::nullopt;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype nl = data.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.text = data.mid(start);
            start = data.size();
        } else {
            qsizetype end = nl;
            if (end > start && data[end - 1] == '\r') {
                --end;
                line.terminator = "\r\n";
            } else {
                line.terminator = "\n";
            }
            line.text = data.mid(start, end - start);
            start = nl + 1;
        }
        p.lines.push_back(std::move(line));
    }
    if (!p.lines.empty() && p.lines.front().terminator == "\r\n")
        p.newline = "\r\n";
    return p;
}

// "[name]" (an unclosed bracket runs to the end of the line) → the trimmed name.
std::optional<QByteArray> sectionName(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    qsizetype close = t.indexOf(']');
    return t.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// "key=value" → trimmed key; comments and lines without "=" hold no key.
std::optional<QByteArray> keyName(const QByteArray& text, QByteArray* value = nullptr)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return t.left(eq).trimmed();
}

bool sameName(const QByteArray& a, const QString& b)
{
    return QString::fromUtf8(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Index range [first, last) of the lines inside the first matching section, or nullopt.
std::optional<std::pair<std::size_t, std::size_t>> findSection(const Profile& p, const QString& section)
{
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto name = sectionName(p.lines[i].text);
        if (!name || !sameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < p.lines.size() && !sectionName(p.lines[end].text))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const Profile& p, std::pair<std::size_t, std::size_t> range, const QString& key)
{
    for (std::size_t i = range.first; i < range.second; ++i) {
        const auto name = keyName(p.lines[i].text);
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

QString unquote(const QString& v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
    const QString& fileName)
{
    bool exists = false;
    const auto p = load(fileName, exists);
    if (!p)
        return defaultValue.left(kProfileValueMax);
    const auto range = findSection(*p, section);
    if (!range)
        return defaultValue.left(kProfileValueMax);
    const auto at = findKey(*p, *range, key);
    if (!at)
        return defaultValue.left(kProfileValueMax);
    QByteArray value;
    keyName(p->lines[*at].text, &value);
    return unquote(QString::fromUtf8(value)).left(kProfileValueMax);
}

int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& fileName)
{
    const QString text = GetPrivateProfileString(section, key, QString(), fileName).trimmed();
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

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
    const QString& fileName)
{
    // A line break in a name or value would write lines of its own into the file.
    auto breaksLines = [](const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (breaksLines(section) || breaksLines(key) || breaksLines(value) || key.trimmed().isEmpty()
        || key.contains(u'=') || section.contains(u']'))
        return false;

    bool exists = false;
    auto p = load(fileName, exists);
    if (!p)
        return false; // unreadable or not a settings file: leave it exactly as it is

    const QByteArray entry = key.trimmed().toUtf8() + '=' + value.toUtf8();
    if (const auto range = findSection(*p, section)) {
        if (const auto at = findKey(*p, *range, key)) {
            p->lines[*at].text = entry;
        } else {
            // After the section's last non-blank line, so blank separators stay below it.
            std::size_t insertAt = range->second;
            while (insertAt > range->first && p->lines[insertAt - 1].text.trimmed().isEmpty())
                --insertAt;
            if (insertAt > 0 && p->lines[insertAt - 1].terminator.isEmpty())
                p->lines[insertAt - 1].terminator = p->newline;
            p->lines.insert(p->lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{entry, p->newline});
        }
    } else {
        if (!p->lines.empty() && p->lines.back().terminator.isEmpty())
            p->lines.back().terminator = p->newline;
        p->lines.push_back(Line{'[' + section.trimmed().toUtf8() + ']', p->newline});
        p->lines.push_back(Line{entry, p->newline});
    }

    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // Written aside and renamed over the old file, so a failed write loses nothing.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const Line& line : p->lines) {
        out.write(line.text);
        out.write(line.terminator);
    }
    return out.commit();
}

} // namespace lv
