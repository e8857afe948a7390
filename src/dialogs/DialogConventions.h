#pragma once
// What every dialog and message box of the program shares, Qt's own ones
// included (the folder browser and the boxes it shows): Qt's texts in
// Spanish, whatever the desktop's language, and a place centred on the
// window that owns it.
class QApplication;

namespace lv {

// Call once, after the QApplication is made and before any window. False
// when Qt's Spanish texts could not be found (their buttons then stay English).
bool ApplyDialogConventions(QApplication& app);

} // namespace lv
