#include "capture/AppPaths.h"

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

// An installed copy: in the prefix's bin folder this build was configured
// for, or in any bin folder beside the share/ tree our install lays down.
bool isInstalledCopy(const QString& dir)
{
#ifdef LV_INSTALL_BINDIR
    if (QDir(dir) == QDir(QStringLiteral(LV_INSTALL_BINDIR)))
        return true;
#endif
    return QFileInfo(dir).fileName() == QLatin1String("bin")
        && QFileInfo::exists(dir + QStringLiteral("/../share/applications/lentevisor.desktop"));
}

// A copy run from where it was built or unpacked keeps its files beside it;
// an installed copy, or one in a folder the user cannot write, uses the
// per-user places (root can write /usr/bin, which is no place for settings).
bool besideExecutable()
{
    const QString dir = executableDir();
    if (dir.isEmpty() || !QFileInfo(dir).isWritable() || isInstalledCopy(dir))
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
