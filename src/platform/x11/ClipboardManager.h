#pragma once
// Whether the X session runs a clipboard manager: a program that owns the
// CLIPBOARD_MANAGER selection and, asked with SAVE_TARGETS, copies the
// clipboard of a program that is about to end (Qt asks it when the
// application object goes).
namespace lv {

// False off X11 and when no program owns CLIPBOARD_MANAGER.
bool ClipboardManagerRuns();

} // namespace lv
