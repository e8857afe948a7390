#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lv {

namespace {

QString executableDir()
{
    return QCoreApplication::applicationDirPath();
}

// A copy run from where it was built or unpacked keeps its files beside it;
// an installed copy (in a folder the user cannot write) uses the per-user places.
bool besideExecutable()
{
    const QString dir = executableDir();
    if (dir.isEmpty() || !QFileInfo(dir).isWritable())
        return false;
    const QFileInfo ini(dir + QStringLiteral("/Lentevisor.ini"));
    return !ini.exists() || ini.isWritable();
}

} // namespace

QString SettingsFilePath()
{
    if (besideExecutable())
        return executableDir() + QStringLiteral("/Lentevisor.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/lentevisor/Lentevisor.ini");
}

QString DefaultCapturesFolder()
{
    if (besideExecutable())
        return executableDir() + QStringLiteral("/capturas/");
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    return pictures + QStringLiteral("/capturas/");
}

} // namespace lv
