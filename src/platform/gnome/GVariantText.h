#pragma once
// The text form of GVariant values, as gsettings prints and reads them, for
// the two types a custom keybinding needs: a string and an array of strings.
#include <QString>
#include <QStringList>

#include <optional>

namespace lv {

// 'text' with quotes and backslashes escaped: read back as exactly `text`.
QString GVariantString(const QString& text);

// ['a', 'b'], or @as [] when empty.
QString GVariantStringArray(const QStringList& items);

// What gsettings prints for an array of strings; nothing for anything it
// would not print (so that a list we cannot read is never overwritten).
std::optional<QStringList> ParseGVariantStringArray(const QString& text);

} // namespace lv
