#include "capture/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace lv {

namespace {

// The folders an install puts our programs in: as configured (absolute) and
// relative to the install prefix.
struct ProgramDir {
    const char* full;
    const char* relative;
};
constexpr ProgramDir kProgramDirs[] = {
    {LV_INSTALL_FULL_BINDIR, LV_INSTALL_BINDIR},
    {LV_INSTALL_FULL_HELPER_DIR, LV_INSTALL_HELPER_DIR},
};

// An installed copy: in one of those folders under the prefix this build was
// configured for, or under another prefix that holds our desktop entry as well
// (`cmake --install --prefix`, a package made from a build for another prefix).
// Root can write /usr/bin and /usr/libexec, which are no place for settings
// or captures.
bool isInstalledCopy(const QString& dir)
{
    const QString here = QDir::cleanPath(dir);
    for (const ProgramDir& programDir : kProgramDirs) {
        if (QDir(here) == QDir(QString::fromUtf8(programDir.full)))
            return true;
        const QString suffix = QLatin1Char('/') + QString::fromUtf8(programDir.relative);
        if (suffix.startsWith(QLatin1String("//")) || !here.endsWith(suffix))
            continue;
        const QString prefix = here.chopped(suffix.size());
        if (QFileInfo::exists(prefix + QLatin1Char('/') + QString::fromUtf8(LV_INSTALL_DESKTOP_FILE)))
            return true;
    }
    return false;
}

// A copy run from where it was built or unpacked keeps its files beside it.
bool keepsFilesBeside(const QString& dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isWritable() || isInstalledCopy(dir))
        return false;
    const QFileInfo ini(dir + QStringLiteral("/Lentevisor.ini"));
    return !ini.exists() || ini.isWritable();
}

bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

AppPlaces::AppPlaces(QString executableDir)
    : executableDir_(std::move(executableDir)), perUser_(!keepsFilesBeside(executableDir_))
{
}

QString AppPlaces::settingsFile() const
{
    if (!perUser_)
        return executableDir_ + QStringLiteral("/Lentevisor.ini");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/lentevisor/Lentevisor.ini");
}

QString AppPlaces::defaultCapturesFolder() const
{
    if (!perUser_)
        return executableDir_ + QStringLiteral("/capturas/");
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath();
    return pictures + QStringLiteral("/capturas/");
}

void AppPlaces::createCapturesFolder(const QString& folder) const
{
    if (QFileInfo(folder).isDir())
        return;
    if (samePath(folder, defaultCapturesFolder()))
        QDir().mkpath(folder);
    else
        QDir().mkdir(folder);
}

AppPlaces ThisProgramPlaces()
{
    // Asked each time: the settings file beside a copy may turn read-only
    // while it runs. Without an application object the program's folder is
    // unknown, and the per-user places serve.
    return AppPlaces(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

QString SettingsFilePath()
{
    return ThisProgramPlaces().settingsFile();
}

QString DefaultCapturesFolder()
{
    return ThisProgramPlaces().defaultCapturesFolder();
}

void CreateCapturesFolder(const QString& folder)
{
    ThisProgramPlaces().createCapturesFolder(folder);
}

} // namespace lv
