#pragma once
// Key-by-key access to an INI file, with the semantics the settings rely on:
// reading never fails (a missing file, section or key gives the default);
// writing creates the file and the section when they are missing and keeps
// every other line exactly as it was. Section and key names compare without
// regard to case. Values are read up to 2047 characters.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace lv {

inline constexpr int kProfileValueMax = 2047;

// One settings file read once into memory, so that a run of reads or writes
// costs one pass over the file and one rewrite, however large the file is.
class TProfileFile {
public:
    // Reads the file now. A missing file reads as empty; an unreadable or
    // oversized one reads as empty too, and save() then leaves it untouched.
    explicit TProfileFile(QString fileName);

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    // Changes the copy in memory. False for a name or value the file cannot
    // hold (a line break, an empty key, "=" in a key, "]" in a section name).
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Writes the copy back when it changed: aside and renamed over the old
    // file, so a failed write loses nothing. False when that fails or when
    // the file could not be read.
    bool save();
    // The file is there but larger than any settings file (16 MB): it was
    // not read, and save() leaves it alone.
    bool tooLarge() const { return tooLarge_; }

private:
    enum class Ending : unsigned char { None, Lf, CrLf }; // None: a last line without one
    struct Line {
        QByteArray text; // without its ending
        Ending ending;
    };
    using Range = std::pair<std::size_t, std::size_t>;

    std::optional<Range> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(Range range, const QString& key) const;

    QString fileName_;
    QByteArray data_; // the file as read; unchanged lines point into it
    std::vector<Line> lines_;
    Ending newline_ = Ending::Lf; // the file's own style, kept for lines we add
    bool readable_ = true;
    bool tooLarge_ = false;
    bool hasBom_ = false; // kept in front of the first line when saved
    bool changed_ = false;
};

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
    const QString& fileName);

// Decimal, or hexadecimal after "0x"/"0X"; anything that is no integer gives the default.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& fileName);

// Returns false when the file cannot be written; the caller decides whether that matters.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
    const QString& fileName);

} // namespace lv
