#pragma once
// Names in the settings file that more than one part of the program reads or
// writes. The window's own keys (place, size, format...) are named where it
// reads and writes them, in one file.
#include <QLatin1StringView>

namespace lv::settings {

inline constexpr QLatin1StringView kSection{"General"};
inline constexpr QLatin1StringView kCapturesFolder{"carpetaCapturas"};
// The global hot key, as GlobalHotKey::parseKey reads it; Ctrl+F12 when unset or unusable.
inline constexpr QLatin1StringView kHotKey{"HotKey"};

} // namespace lv::settings
