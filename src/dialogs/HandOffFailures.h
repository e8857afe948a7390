#pragma once
// What the user is told when the desktop took nothing over: no program
// opened the capture or the captures folder, or no mail program took the
// message. Each message names the file or folder, so that the user can open
// it by other means.
#include <QString>

#include <cstdint>

class QWidget;

namespace lv {

// Warning boxes owned by `owner`, shown modally.
void ShowOpenFileFailed(QWidget* owner, const QString& path);
void ShowOpenFolderFailed(QWidget* owner, const QString& folder);
// `result` is the mail hand-off's result code (MailHandoff.h), not success.
void ShowMailFailed(QWidget* owner, const QString& path, std::uint32_t result);

// Creates the captures folder where it is missing and opens it with the
// desktop; tells the user, owned by `owner`, when nothing opened it. True
// when it was opened.
bool OpenCapturesFolder(QWidget* owner);

// The property a folder button that runs OpenCapturesFolder sets on itself
// after each click, to whoever clicked it: whether the folder was opened.
inline constexpr const char* kFolderOpenedProperty = "lvFolderOpened";

} // namespace lv
