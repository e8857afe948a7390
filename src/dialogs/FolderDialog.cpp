#include "dialogs/FolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace lv {

bool TPBFolderDialog::Execute(QWidget* owner)
{
    // Before the first choice there is no folder to open at: start at home.
    const QString start = SelectedFolder.isEmpty() ? QDir::homePath() : SelectedFolder;
    QFileDialog browser(owner, QStringLiteral("Carpeta para guardar las capturas"), start);
    browser.setObjectName(QStringLiteral("FolderDialog"));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    browser.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own browser speaks Spanish with the program; the desktop's would
    // speak the desktop's language.
    browser.setOption(QFileDialog::DontUseNativeDialog, true);
    if (browser.exec() != QDialog::Accepted)
        return false;
    const QList<QUrl> urls = browser.selectedUrls();
    SelectedFolder = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    return true;
}

} // namespace lv
