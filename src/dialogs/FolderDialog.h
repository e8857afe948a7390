#pragma once
// The folder browser of the options dialog: Qt's folder chooser, with a
// button for a new folder, opening at the folder chosen last time.
#include <QString>

class QWidget;

namespace lv {

class TPBFolderDialog {
public:
    // Shows the browser owned by `owner`. True when the user chose a folder;
    // SelectedFolder then holds its file-system path, or is empty for a place
    // that has none (a network or virtual location).
    bool Execute(QWidget* owner);

    QString SelectedFolder;   // the last folder chosen; the browser opens there next time
};

} // namespace lv
