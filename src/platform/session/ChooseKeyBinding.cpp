/*
 * Asks each desktop's key binding in turn whether it is available and makes the first that says
 * yes, else returns null.
 */
#include "platform/session/ChooseKeyBinding.h"

#include "platform/gnome/GnomeKeyBinding.h"
#include "platform/wlroots/SwayKeyBinding.h"

namespace lv {

std::unique_ptr<IDesktopKeyBinding> ChooseKeyBinding()
{
    if (TGnomeKeyBinding::Available())
        return std::make_unique<TGnomeKeyBinding>();
    if (TSwayKeyBinding::Available())
        return std::make_unique<TSwayKeyBinding>();
    return nullptr;
}

} // namespace lv
