#include "dialogs/MailHandoff.h"

#include "MailStandIn.h"
#include "support/qt/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lv;
using lv::test::MailStandIn;
using lv::test::Touch;

namespace {

// The argument list for a call with a subject and an attachment but no body or recipient. Lists
// compare element by element, so the order counts as well as the bytes.
QList<QByteArray> expectedArgs(const QString& subject, const QString& absolutePath)
{
    // The subject is UTF-8, while the path uses the encoding of file names, so that its bytes
    // still name the file on disk.
    return {"--utf8", "--subject", subject.toUtf8(), "--attach", QFile::encodeName(absolutePath)};
}

} // namespace

TEST(MailMessage, FieldsAsTheHandOffFillsThem)
{
    struct Case {
        const char* what;
        QString recipName, recipAddress, sender, sender2, subject, body, attachment;
        // Optional, because an unset text and an empty one are different results here.
        MapiText noteText;
        QString originatorName;
        bool hasRecip;
        QString recipNameExpected;
        bool hasFile;
    };
    const Case cases[] = {
        {"the post-capture call", "", "", "", "", "Enviando x.jpg", "", "/c/x.jpg", QString(""), "", false, "", true},
        {"nothing at all", "", "", "", "", "", "", "", std::nullopt, "", false, "", false},
        {"body without attachment", "", "", "", "", "s", "hola", "", QString("hola"), "", false, "", false},
        {"second sender name", "", "", "", "Otro", "s", "", "", std::nullopt, "Otro", false, "", false},
        {"first sender name wins", "", "", "Uno", "Otro", "s", "", "", std::nullopt, "Uno", false, "", false},
        {"recipient without name", "", "a@b.c", "", "", "s", "", "", std::nullopt, "", true, "a@b.c", false},
        {"recipient with name", "Ana", "a@b.c", "", "", "s", "", "", std::nullopt, "", true, "Ana", false},
        {"name but no address", "Ana", "", "", "", "s", "", "", std::nullopt, "", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapiMessage m = BuildMailMessage(c.recipName, c.recipAddress, c.sender, c.sender2, c.subject, c.body,
            c.attachment);
        // Unlike the note text, the subject is set even when empty.
        EXPECT_EQ(m.lpszSubject, MapiText(c.subject));
        EXPECT_EQ(m.lpszNoteText, c.noteText);
        EXPECT_FALSE(m.lpszMessageType);
        EXPECT_FALSE(m.lpszDateReceived);
        EXPECT_FALSE(m.lpszConversationID);
        EXPECT_EQ(m.flFlags, 0u);
        EXPECT_EQ(m.lpOriginator.ulRecipClass, MAPI_ORIG);
        EXPECT_EQ(m.lpOriginator.lpszName, MapiText(c.originatorName));
        // The bare prefix is expected in every row, with or without a sender name; the recipient's
        // address below carries no prefix.
        EXPECT_EQ(m.lpOriginator.lpszAddress, MapiText(QStringLiteral("SMTP:")));
        EXPECT_EQ(m.lpOriginator.ulEIDSize, 0u);
        EXPECT_EQ(m.lpOriginator.lpEntryID, nullptr);
        EXPECT_EQ(m.nRecipCount, c.hasRecip ? 1u : 0u);
        // ASSERT, because the lines below dereference the optional; a mismatch ends the test with
        // the remaining rows unchecked.
        ASSERT_EQ(m.lpRecips.has_value(), c.hasRecip);
        if (c.hasRecip) {
            EXPECT_EQ(m.lpRecips->ulRecipClass, MAPI_TO);
            EXPECT_EQ(m.lpRecips->lpszName, MapiText(c.recipNameExpected));
            EXPECT_EQ(m.lpRecips->lpszAddress, MapiText(c.recipAddress));
        }
        EXPECT_EQ(m.nFileCount, c.hasFile ? 1u : 0u);
        ASSERT_EQ(m.lpFiles.has_value(), c.hasFile);
        if (c.hasFile) {
            EXPECT_EQ(m.lpFiles->flFlags, 0u);
            EXPECT_EQ(m.lpFiles->nPosition, 0xFFFFFFFFu);
            EXPECT_EQ(m.lpFiles->lpszPathName, MapiText(c.attachment));
            EXPECT_FALSE(m.lpFiles->lpszFileName);
            EXPECT_EQ(m.lpFiles->lpFileType, nullptr);
        }
    }
}

// Awkward names must reach the mail program exactly as they are, and none of
// them may be taken for an option.
TEST(MailSend, SubjectAndAttachmentArriveIntact)
{
    MailStandIn mail;
    mail.activate();
    QDir files(mail.folder());
    // A leading dash, a name equal to one of the options passed, quotes and substitutions a shell
    // would act on, and a line break inside a name.
    const QString names[] = {
        QStringLiteral("3-7-2007 14.7.5 1.jpg"),
        QStringLiteral("-x.jpg"),
        QStringLiteral("--subject"),
        QStringLiteral("comillas \"dobles\" y 'simples' $(no) `ni` ;.gif"),
        QStringLiteral("dos\nlíneas.bmp"),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Touch(files.filePath(name));
        const QString subject = QStringLiteral("Enviando por correo electrónico ") + name;
        TSimpleMail service;
        EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", subject, "", path, true), kMailSuccess);
        EXPECT_EQ(mail.arguments(), expectedArgs(subject, path));
    }
}

TEST(MailSend, RelativePathBeginningWithDashIsPassedAbsolute)
{
    MailStandIn mail;
    mail.activate();
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mail.folder()));
    Touch(QStringLiteral("-rel.jpg"));
    TSimpleMail service;
    const std::uint32_t result = SendMailWithAttachment(service, "", "", "", "", "-s", "", "-rel.jpg", true);
    // The current folder belongs to the whole process, so it is restored before the checks.
    QDir::setCurrent(old);
    EXPECT_EQ(result, kMailSuccess);
    EXPECT_EQ(mail.arguments(), expectedArgs("-s", QDir(mail.folder()).filePath("-rel.jpg")));
}

TEST(MailSend, BodyAndRecipientFollowTheAttachment)
{
    MailStandIn mail;
    mail.activate();
    const QString path = Touch(QDir(mail.folder()).filePath("a.jpg"));
    TSimpleMail service;
    EXPECT_EQ(SendMailWithAttachment(service, "Ana", "ana@example.com", "", "", "s", "hola\nchau", path, true),
        kMailSuccess);
    // The address comes last, as a bare argument, and the name "Ana" is not passed on. The body
    // stays one argument despite its line break.
    const QList<QByteArray> expected{"--utf8", "--subject", "s", "--body", "hola\nchau", "--attach",
        QFile::encodeName(path), "ana@example.com"};
    EXPECT_EQ(mail.arguments(), expected);
}

TEST(MailSend, EmptySubjectIsLeftOut)
{
    MailStandIn mail;
    mail.activate();
    const QString path = Touch(QDir(mail.folder()).filePath("a.jpg"));
    TSimpleMail service;
    EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", "", "", path, true), kMailSuccess);
    // The option goes together with its value; no empty argument is left in its place.
    const QList<QByteArray> expected{"--utf8", "--attach", QFile::encodeName(path)};
    EXPECT_EQ(mail.arguments(), expected);
}

TEST(MailSend, AddressThatLooksLikeAnOptionIsRefused)
{
    MailStandIn mail;
    mail.activate();
    TSimpleMail service;
    // As a bare argument this address would read as an option, so the call fails before the
    // program is started.
    EXPECT_EQ(SendMailWithAttachment(service, "", "--body=x", "", "", "s", "", "", true), kMailUnknownRecipient);
    EXPECT_FALSE(mail.ran());
}

TEST(MailSend, WithoutMailProgramNothingHappens)
{
    MailStandIn mail;
    mail.activate(false);
    const QString path = Touch(QDir(mail.folder()).filePath("a.jpg"));
    TSimpleMail service;
    EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", "s", "", path, true), kMailUnavailable);
    EXPECT_FALSE(mail.ran());
    EXPECT_TRUE(QFile::exists(path));

    // Whether there is a mail program is decided once per run.
    mail.install();
    EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", "s", "", path, true), kMailUnavailable);
    EXPECT_FALSE(mail.ran());
    // The decision lives in the service object, so a new one finds the program installed above.
    TSimpleMail nextRun;
    EXPECT_EQ(SendMailWithAttachment(nextRun, "", "", "", "", "s", "", path, true), kMailSuccess);
    EXPECT_TRUE(mail.ran());
}

TEST(MailSend, MailProgramFailuresAreReturned)
{
    struct Case {
        QByteArray script;
        std::uint32_t result;
    };
    // Exit status 2 has a result of its own; 3, 4 and death by a signal, which leaves no exit
    // status, all give kMailFailure.
    const Case cases[] = {
        {"exit 2", kMailAttachmentNotFound},
        {"exit 3", kMailFailure},
        {"exit 4", kMailFailure},
        {"kill -9 $$", kMailFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.constData());
        MailStandIn mail(c.script);
        mail.activate();
        TSimpleMail service;
        // The attachment does not exist, yet the program runs in every row: the result comes from
        // how it ended.
        EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", "s", "", "/nonexistent/a.jpg", true), c.result);
        EXPECT_TRUE(mail.ran());
    }
}

// A mail program that keeps the call open (one that runs in the foreground
// until it quits) must not freeze the program for ever: the call comes back
// while it still runs.
TEST(MailSend, MailProgramThatStaysOpenIsLeftRunning)
{
    MailStandIn mail("/bin/sleep 3; { : > \"$LV_MAIL_LOG.done\"; } 2>/dev/null");
    mail.activate();
    // A wait of 200 ms against a script that sleeps 3 s, so the call returns long before the
    // script ends, and that counts as success.
    TSimpleMail service(std::chrono::milliseconds(200));
    EXPECT_EQ(SendMailWithAttachment(service, "", "", "", "", "s", "", "/nonexistent/a.jpg", true), kMailSuccess);
    EXPECT_TRUE(mail.ran());
    // The script creates this file after its sleep, so its absence shows that the call did not
    // wait for the end.
    EXPECT_FALSE(QFile::exists(mail.folder() + "/mail-args.done"));
}
