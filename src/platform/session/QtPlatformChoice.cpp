/*
 * Answers both questions from environment variables alone, opening no display: a platform the user
 * already named counts as usable at once, otherwise xcb is set before the check for DISPLAY.
 */
#include "platform/session/QtPlatformChoice.h"

#include <QByteArray>
#include <QtGlobal>

namespace lv {

QtPlatformChoice ChooseQtPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return {};
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {false,
            "this Wayland desktop runs no XWayland (DISPLAY is not set), and Lentevisor's window needs it; "
            "lentevisor-cli capture and record work without it"};
    return {};
}

bool HoleMustBeTransparent()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace lv
