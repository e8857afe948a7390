#include "capture/PrivateProfile.h"
#include "support/qt/Files.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lv;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Lentevisor.ini")); }
    void put(const QByteArray& bytes) { lv::test::WriteFile(path(), bytes); }
    QByteArray contents() const { return lv::test::ReadFile(path()); }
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

// The window reads and writes all its keys through one copy of the file: one
// pass to read it, one rewrite at the end, and the same bytes as key-by-key.
TEST_F(ProfileFile, OneCopyHoldsEveryWriteUntilSaved)
{
    const QByteArray before = "; mine\r\n[Other]\r\nkey = kept  \r\n\r\n[General]\r\ntop=1\r\nleft=2\r\n\r\n[Tail]\r\nz=9";
    put(before);
    TProfileFile file(path());
    ASSERT_TRUE(file.writeString("General", "top", "300"));
    ASSERT_TRUE(file.writeString("General", "width", "400"));
    ASSERT_TRUE(file.writeString("New", "a", "b"));
    EXPECT_FALSE(file.writeString("General", "bad", "two\nlines"));
    EXPECT_EQ(file.readInt("GENERAL", "Width", 0), 400); // the copy answers before it is saved
    EXPECT_EQ(contents(), before) << "nothing reaches the disk before save()";
    ASSERT_TRUE(file.save());
    EXPECT_EQ(contents(), QByteArray("; mine\r\n[Other]\r\nkey = kept  \r\n\r\n[General]\r\ntop=300\r\nleft=2\r\n"
                                     "width=400\r\n\r\n[Tail]\r\nz=9\r\n[New]\r\na=b\r\n"));
}

TEST_F(ProfileFile, SavingAnUnchangedCopyLeavesTheFileAlone)
{
    put("[General]\ntop=1\n");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
    TProfileFile file(path());
    ASSERT_TRUE(file.writeString("General", "top", "1")); // the value it already has
    EXPECT_TRUE(file.save());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "a rewrite renames a new file over the old one";
}

// Names are compared without decoding lines that cannot match; lines that can
// still compare by Unicode case folding.
TEST_F(ProfileFile, NamesOfOtherLengthsAndCasesAreTold)
{
    put("[Génér]\nÁrbol=1\n[General]\nTOPX=9\nt=8\ntop=7\n");
    const TProfileFile file(path());
    EXPECT_EQ(file.readInt("general", "top", 0), 7);
    EXPECT_EQ(file.readInt("gÉnÉr", "árbol", 0), 1);
    EXPECT_EQ(file.readInt("General", "to", 0), 0);
}

// Some editors put a UTF-8 byte order mark in front of the file: the first
// section is still found, writing goes into it (no second section of the
// same name that later runs would read instead), and the mark stays.
TEST_F(ProfileFile, AByteOrderMarkHidesNoSection)
{
    put("\xEF\xBB\xBF[General]\ntop=120\nHotKey=Ctrl+F11\n");
    TProfileFile file(path());
    EXPECT_EQ(file.readInt("General", "top", 0), 120);
    EXPECT_EQ(file.readString("General", "HotKey", ""), "Ctrl+F11");
    ASSERT_TRUE(file.writeString("General", "top", "5"));
    ASSERT_TRUE(file.writeString("General", "left", "7"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(contents(), QByteArray("\xEF\xBB\xBF[General]\ntop=5\nHotKey=Ctrl+F11\nleft=7\n"));
    EXPECT_EQ(GetPrivateProfileInt("General", "left", 0, path()), 7);
}

// A value reads back whole whatever it begins with, U+FEFF (which looks like
// a byte order mark) included; the file's own mark is no part of any value.
TEST_F(ProfileFile, AValueBeginningWithAByteOrderMarkReadsBack)
{
    const QString value = QStringLiteral("\uFEFF%d-%m");
    ASSERT_TRUE(WritePrivateProfileString("General", "Nombres", value, path()));
    EXPECT_EQ(GetPrivateProfileString("General", "Nombres", "", path()), value);
    put("\xEF\xBB\xBF[General]\nNombres=x\n");
    EXPECT_EQ(GetPrivateProfileString("General", "Nombres", "", path()), "x");
}

// The file is read in pieces: a key far past the first one is found, and a
// rewrite keeps every byte before it.
TEST_F(ProfileFile, ALongFileIsReadToItsEnd)
{
    QByteArray lines;
    for (int i = 0; lines.size() < 300 * 1024; ++i)
        lines += "; line " + QByteArray::number(i) + " of a long file\n";
    put(lines + "[General]\ntop=120");
    TProfileFile file(path());
    EXPECT_FALSE(file.tooLarge());
    EXPECT_EQ(file.readInt("General", "top", 3), 120);
    ASSERT_TRUE(file.writeString("General", "left", "5"));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(contents(), lines + "[General]\ntop=120\nleft=5\n");
}

// A file larger than any settings file is neither read nor written, and says
// so, for the window to tell the user.
TEST_F(ProfileFile, AFileTooLargeIsToldAndLeftAlone)
{
    QByteArray big = "[General]\ntop=120\n";
    big += QByteArray(16 * 1024 * 1024, ';');
    put(big);
    TProfileFile file(path());
    EXPECT_TRUE(file.tooLarge());
    EXPECT_EQ(file.readInt("General", "top", 3), 3);
    ASSERT_TRUE(file.writeString("General", "top", "5"));
    EXPECT_FALSE(file.save());
    EXPECT_EQ(contents().size(), big.size());
    put("[General]\ntop=1\n");
    EXPECT_FALSE(TProfileFile(path()).tooLarge());
    EXPECT_FALSE(TProfileFile(dir.filePath(QStringLiteral("absent.ini"))).tooLarge());
}
