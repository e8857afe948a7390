/*
 * Checks which places AppPlaces picks for the settings file and the captures folder, given nothing
 * but the folder the program runs from, and what making the captures folder leaves on disk. The
 * fixture builds a scratch tree and points HOME and XDG_CONFIG_HOME into it, so per-user paths can
 * be compared as whole strings. Tests lay out a prefix with or without the desktop entry, build
 * AppPlaces on a folder inside it, then look at the paths it tells or at the tree it changed. The
 * environment has to be in place before AppPlaces is asked for its paths.
 */
#include "capture/AppPaths.h"
#include "support/Environment.h"
#include "support/qt/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lv;

namespace {

using lv::test::ScopedEnv;

// A scratch world: a new account's home without a pictures folder, and room
// for program folders laid out as an install or an unpacked copy would be.
class AppPathsTest : public ::testing::Test {
protected:
    // Stays the first member: home and both environment settings are worked out from it in
    // declaration order. It is also destroyed last, after they are gone.
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    ScopedEnv homeEnv{"HOME", QFile::encodeName(home).toStdString()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")).toStdString()};

    // Makes the home folder alone, with no Pictures or .config in it, so either of them turning up
    // later is the work of the code under test.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(home)); }

    QString path(const QString& relative) const { return root.filePath(relative); }
    QString makeDir(const QString& relative) const
    {
        // The full path goes back to the caller, ready to be passed as an executable folder.
        const QString dir = path(relative);
        EXPECT_TRUE(QDir().mkpath(dir));
        return dir;
    }
    void makeFile(const QString& relative) const
    {
        // Parents first, so one call can place a file several levels deep.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        lv::test::Touch(path(relative));
    }
    // Everything under the scratch root, to see what a call left behind.
    QStringList tree() const
    {
        QStringList entries;
        QDir base(root.path());
        // A queue of folders still to be read, because entryInfoList lists a single level. Hidden
        // entries are asked for too, or a stray .config would go unnoticed.
        QList<QFileInfo> pending{QFileInfo(root.path())};
        while (!pending.isEmpty()) {
            const QFileInfo dir = pending.takeFirst();
            for (const QFileInfo& entry : QDir(dir.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                entries << base.relativeFilePath(entry.filePath());
                if (entry.isDir())
                    pending << entry;
            }
        }
        // Sorted, so comparing with a written list does not depend on the order of the walk.
        entries.sort();
        return entries;
    }
};

} // namespace

TEST_F(AppPathsTest, InstalledCopiesUseThePerUserPlacesAndCopiesElsewhereKeepTheirFilesBeside)
{
    const QString desktopFile = QStringLiteral(LV_INSTALL_DESKTOP_FILE);
    struct Case {
        const char* what;
        QString executableDir;
        bool perUser;
    };
    // Installs into another prefix than the configured one (cmake --install
    // --prefix, a package built for /usr) are known by our desktop entry there.
    makeFile(QStringLiteral("prefix/") + desktopFile);
    // The folders are made while the table is filled, so the whole layout stands before the first
    // case runs. The "other" row has the right folder names but no desktop entry. The last row
    // lies below a prefix that does have the entry, which shows that the search does not climb
    // past its own prefix.
    const Case cases[] = {
        {"program folder of a relocated install", makeDir(QStringLiteral("prefix/") + QStringLiteral(LV_INSTALL_BINDIR)),
            true},
        {"capture helper folder of a relocated install",
            makeDir(QStringLiteral("prefix/") + QStringLiteral(LV_INSTALL_HELPER_DIR)), true},
        {"unpacked copy", makeDir(QStringLiteral("tools")), false},
        {"copy unpacked into a folder that only looks installed",
            makeDir(QStringLiteral("other/") + QStringLiteral(LV_INSTALL_HELPER_DIR)), false},
        {"program folder beside a prefix without our desktop entry",
            makeDir(QStringLiteral("prefix/sub/") + QStringLiteral(LV_INSTALL_BINDIR)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppPlaces places(c.executableDir);
        EXPECT_EQ(places.perUser(), c.perUser);
        if (c.perUser) {
            EXPECT_EQ(places.settingsFile(), home + QStringLiteral("/.config/lentevisor/Lentevisor.ini"));
            EXPECT_EQ(places.defaultCapturesFolder(), home + QStringLiteral("/Pictures/capturas/"));
        } else {
            // Both paths hang directly on the executable folder here. The captures folder ends in
            // a slash, as file names are appended to it as they are.
            EXPECT_EQ(places.settingsFile(), c.executableDir + QStringLiteral("/Lentevisor.ini"));
            EXPECT_EQ(places.defaultCapturesFolder(), c.executableDir + QStringLiteral("/capturas/"));
        }
    }
}

TEST_F(AppPathsTest, TheConfiguredInstallFoldersArePerUserEvenWhenWritable)
{
    // Root can write these; they are still no place for settings or captures.
    for (const char* dir : {LV_INSTALL_FULL_BINDIR, LV_INSTALL_FULL_HELPER_DIR}) {
        SCOPED_TRACE(dir);
        // Asks for the answer alone, so the real install folders are not touched and need not
        // exist.
        EXPECT_TRUE(AppPlaces(QString::fromUtf8(dir)).perUser());
    }
}

TEST_F(AppPathsTest, AnInstalledHelperMakesTheDefaultFolderWithItsParentsAndNothingBesideItself)
{
    makeFile(QStringLiteral("prefix/") + QStringLiteral(LV_INSTALL_DESKTOP_FILE));
    const QString helperDir = makeDir(QStringLiteral("prefix/") + QStringLiteral(LV_INSTALL_HELPER_DIR));
    // Taken after the layout is built, so the difference below holds just what the call added.
    const QStringList before = tree();

    const AppPlaces places(helperDir);
    // Two levels are missing here, Pictures and capturas. Both may be made because this is the
    // default folder; a chosen one gets a single level.
    places.createCapturesFolder(places.defaultCapturesFolder());

    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/Pictures/capturas")).isDir());
    QStringList added = tree();
    for (const QString& entry : before)
        added.removeOne(entry);
    EXPECT_EQ(added, (QStringList{QStringLiteral("home/Pictures"), QStringLiteral("home/Pictures/capturas")}));
}

TEST_F(AppPathsTest, AFolderTheUserChoseGetsOnlyItsLastLevel)
{
    const AppPlaces places(makeDir(QStringLiteral("tools")));
    struct Case {
        const char* what;
        QString folder;
        bool made;
    };
    // Gives "chosen" its parent level, while "gone" is left out on purpose.
    makeDir(QStringLiteral("chosen"));
    const Case cases[] = {
        {"last level missing", path(QStringLiteral("chosen/capturas/")), true},
        {"without the trailing slash", path(QStringLiteral("chosen/otra")), true},
        {"parent missing too", path(QStringLiteral("gone/capturas/")), false},
        {"the unpacked copy's default", places.defaultCapturesFolder(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder that cannot be made must not throw: the "gone" row has to come back normally
        // for the check after it to run.
        places.createCapturesFolder(c.folder);
        EXPECT_EQ(QFileInfo(c.folder).isDir(), c.made);
    }
    // The refused folder leaves no half-made parent behind either.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));
}
