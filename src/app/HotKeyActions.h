#pragma once
// What each of the two hot keys does, as the desktop is told of it: the name
// that stays the same from run to run, the title people see in the desktop's
// settings, and the option of `lentevisor` that does it from outside.
#include <QString>

namespace lv {

struct HotKeyAction {
    const char* id;     // a-z, 0-9 and '-'
    const char* title;  // UTF-8
    const char* option; // what a desktop that binds the key runs
};

inline constexpr HotKeyAction kCaptureAction{"lentevisor-capture", "Lentevisor: capturar", "--capture"};
inline constexpr HotKeyAction kRecordAction{"lentevisor-record", "Lentevisor: grabar GIF", "--record"};

inline QString ActionTitle(const HotKeyAction& action)
{
    return QString::fromUtf8(action.title);
}

} // namespace lv
