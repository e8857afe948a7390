#pragma once
// Key-by-key access to an INI file, with the semantics the settings rely on:
// reading never fails (a missing file, section or key gives the default);
// writing creates the file and the section when they are missing and keeps
// every other line exactly as it was. Section and key names compare without
// regard to case. Values are read up to 2047 characters.
#include <QString>

namespace lv {

inline constexpr int kProfileValueMax = 2047;

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
    const QString& fileName);

// Decimal, or hexadecimal after "0x"/"0X"; anything that is no integer gives the default.
int GetPrivateProfileInt(const QString& section, const QString& key, int defaultValue, const QString& fileName);

// Returns false when the file cannot be written; the caller decides whether that matters.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
    const QString& fileName);

} // namespace lv
