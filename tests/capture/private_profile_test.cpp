#include "capture/PrivateProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lv;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Lentevisor.ini")); }
    void put(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ProfileFile, WritingCreatesFileAndSectionAndReadsBack)
{
    ASSERT_TRUE(WritePrivateProfileString("General", "top", "120", path()));
    ASSERT_TRUE(WritePrivateProfileString("General", "carpetaCapturas", "/home/ana/mis capturas/", path()));
    EXPECT_EQ(contents(), QByteArray("[General]\ntop=120\ncarpetaCapturas=/home/ana/mis capturas/\n"));
    EXPECT_EQ(GetPrivateProfileInt("general", "TOP", 7, path()), 120); // names ignore case
    EXPECT_EQ(GetPrivateProfileString("General", "carpetaCapturas", "x", path()), "/home/ana/mis capturas/");
}

TEST_F(ProfileFile, WritingKeepsEveryOtherLineAsItWas)
{
    put("; mine\r\n[Other]\r\nkey = kept  \r\n\r\n[General]\r\ntop=1\r\nleft=2\r\n\r\n[Tail]\r\nz=9");
    ASSERT_TRUE(WritePrivateProfileString("General", "top", "300", path()));
    ASSERT_TRUE(WritePrivateProfileString("General", "width", "400", path()));
    ASSERT_TRUE(WritePrivateProfileString("New", "a", "b", path()));
    EXPECT_EQ(contents(), QByteArray("; mine\r\n[Other]\r\nkey = kept  \r\n\r\n[General]\r\ntop=300\r\nleft=2\r\n"
                                     "width=400\r\n\r\n[Tail]\r\nz=9\r\n[New]\r\na=b\r\n"));
    EXPECT_EQ(GetPrivateProfileString("Other", "key", "", path()), "kept");
}

TEST_F(ProfileFile, IntegersAcceptHexAndTreatNonIntegersAsMissing)
{
    struct Case { const char* stored; int expected; };
    const Case cases[] = {
        {"42", 42}, {"-5", -5}, {" 17 ", 17}, {"0x1F", 31}, {"0XfF", 255}, {"12abc", -1}, {"abc", -1},
        {"", -1}, {"0x", -1}, {"99999999999", -1}, {"1.5", -1}, {"0xFFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        put(QByteArray("[General]\nv=") + c.stored + "\n");
        EXPECT_EQ(GetPrivateProfileInt("General", "v", -1, path()), c.expected) << c.stored;
    }
    EXPECT_EQ(GetPrivateProfileInt("General", "missing", 8, path()), 8);
    EXPECT_EQ(GetPrivateProfileInt("Nope", "v", 8, dir.filePath("absent.ini")), 8);
}

TEST_F(ProfileFile, LongValuesAreCutAndLineBreaksAreRefused)
{
    const QString longText(5000, u'a');
    ASSERT_TRUE(WritePrivateProfileString("General", "k", longText, path()));
    EXPECT_EQ(GetPrivateProfileString("General", "k", "", path()).size(), 2047);
    put("[General]\nk=v\n");
    EXPECT_FALSE(WritePrivateProfileString("General", "k", "a\n[Evil]\nx=1", path()));
    EXPECT_EQ(contents(), QByteArray("[General]\nk=v\n"));
}

TEST_F(ProfileFile, GarbageAndBinaryFilesNeverCrashNorLoseLines)
{
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>((i * 7919) & 0xFF));
    junk += "\n[General\ntop=5\n=\n[]\n]]\n";
    put(junk);
    EXPECT_EQ(GetPrivateProfileInt("General", "top", 1, path()), 5); // unclosed bracket still names a section
    ASSERT_TRUE(WritePrivateProfileString("General", "left", "3", path()));
    const QByteArray after = contents();
    EXPECT_TRUE(after.startsWith(junk.left(4096)));
    EXPECT_EQ(GetPrivateProfileInt("General", "left", 1, path()), 3);
}
