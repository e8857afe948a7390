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
// The hot key that starts and stops a recording, read the same way; Ctrl+Shift+F12 by default.
inline constexpr QLatin1StringView kRecordHotKey{"RecordHotKey"};
// Where the desktop has no global keys for programs: "1" binds both keys in the
// desktop itself, "0" does not; unset until the user has been asked.
inline constexpr QLatin1StringView kBindInDesktop{"HotKeyEnEscritorio"};
// The options of a recording: frames a second and whether the pointer is drawn in.
inline constexpr QLatin1StringView kRecordFps{"GrabacionCuadros"};
inline constexpr QLatin1StringView kRecordPointer{"GrabacionPuntero"};
inline constexpr QLatin1StringView kRecordCompact{"GrabacionCompacta"};
inline constexpr QLatin1StringView kRecordFormat{"FormatoGrabacion"};
// The window's wait before a capture, in seconds: 0 (none), 3, 5 or 10.
inline constexpr QLatin1StringView kCaptureDelay{"Retardo"};

} // namespace lv::settings
