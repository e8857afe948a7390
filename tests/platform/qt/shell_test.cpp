#include "platform/qt/Shell.h"

#include "support/Environment.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A stand-in for the desktop's opener, first on PATH, that writes down each
// argument it receives on a line of its own. Qt looks the opener up once per
// process and keeps its path, so the stand-ins stay until the process ends
// and each test starts with an empty log.
class RecordingOpener : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (bin_)
            return; // a repeated run: Qt still holds the first stand-in's path
        bin_.emplace();
        ASSERT_TRUE(bin_->isValid());
        const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(log());
        for (const char* name : {"xdg-open", "gio", "kde-open", "gnome-open"})
            lv::test::WriteScript(bin_->filePath(QLatin1String(name)), script.toUtf8());
        path_.emplace("PATH", QFile::encodeName(bin_->path()).toStdString() + ":"
                + lv::test::EnvironmentVariable("PATH").value_or(""));
    }

    void SetUp() override { QFile::remove(log()); }

    static QString log() { return bin_->filePath(QStringLiteral("calls.log")); }

    QStringList calls(int expected)
    {
        QStringList lines;
        lv::test::WaitUntil([&] {
            lines.clear();
            if (QFile::exists(log()))
                lines = QString::fromUtf8(lv::test::ReadFile(log())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return lines.size() >= expected;
        });
        return lines;
    }

    static inline std::optional<QTemporaryDir> bin_;
    static inline std::optional<lv::test::ScopedEnv> path_;
};

TEST_F(RecordingOpener, FilesAndFoldersGoAsOneFileUrlArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Characters a shell would act on stay inside the one argument.
    const QString name = dir.filePath(QStringLiteral("-a b; $(touch x) 'ñ'.jpg"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ASSERT_TRUE(lv::ShellOpen(name));
    ASSERT_TRUE(lv::ShellOpen(dir.path()));
    const QStringList got = calls(2);
    ASSERT_EQ(got.size(), 2) << got.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QUrl(got[0]).toLocalFile(), name);
    EXPECT_EQ(QUrl(got[1]).toLocalFile(), dir.path());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(RecordingOpener, MailtoGoesAsAUrl)
{
    ASSERT_TRUE(lv::ShellOpen(QStringLiteral("mailto:alguien@example.com?subject=Captura")));
    const QStringList got = calls(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringLiteral("mailto:alguien@example.com?subject=Captura"));
}

TEST_F(RecordingOpener, NothingToOpenIsRefused)
{
    EXPECT_FALSE(lv::ShellOpen(QString()));
    EXPECT_FALSE(lv::ShellOpen(QStringLiteral("/no/such/file.jpg")));
    lv::test::Settle(300);
    EXPECT_TRUE(calls(0).isEmpty());
}

} // namespace
