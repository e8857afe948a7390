#include "dialogs/MailHandoff.h"

#include "platform/qt/HandOff.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

namespace lv {

namespace {

constexpr std::uint32_t kNotInBody = 0xFFFFFFFFu;

QString mailProgramOnPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

// What the hand-off's outcome means for the caller: xdg-email exits 2 for a
// file that is not there, another non-zero status when it found no mail
// program or the mail program failed.
std::uint32_t resultOf(const HandOffOutcome& outcome)
{
    switch (outcome.state) {
    case HandOffOutcome::State::NotStarted: return kMailFailure;
    case HandOffOutcome::State::Running: return kMailSuccess; // the compose window is still open
    case HandOffOutcome::State::Ended: break;
    }
    switch (outcome.exitCode) {
    case 0: return kMailSuccess;
    case 2: return kMailAttachmentNotFound;
    default: return kMailFailure;
    }
}

} // namespace

MapiMessage BuildMailMessage(const QString& recipientName, const QString& recipientAddress,
    const QString& senderName, const QString& senderName2, const QString& subject, const QString& body,
    const QString& attachmentPath)
{
    MapiMessage message;
    message.lpszSubject = subject;
    if (!body.isEmpty() || !attachmentPath.isEmpty())
        message.lpszNoteText = body;
    message.flFlags = 0;

    message.lpOriginator.ulRecipClass = MAPI_ORIG;
    message.lpOriginator.lpszName = !senderName.isEmpty() ? senderName : senderName2;
    message.lpOriginator.lpszAddress = QStringLiteral("SMTP:");

    if (!recipientAddress.isEmpty()) {
        MapiRecipDesc recipient;
        recipient.ulRecipClass = MAPI_TO;
        recipient.lpszName = !recipientName.isEmpty() ? recipientName : recipientAddress;
        recipient.lpszAddress = recipientAddress;
        message.nRecipCount = 1;
        message.lpRecips = recipient;
    }

    if (!attachmentPath.isEmpty()) {
        MapiFileDesc file;
        file.flFlags = 0;
        file.nPosition = kNotInBody;
        file.lpszPathName = attachmentPath;
        message.nFileCount = 1;
        message.lpFiles = file;
    }
    return message;
}

TSimpleMail::TSimpleMail(std::chrono::milliseconds wait) : wait_(wait) {}

void TSimpleMail::LoadOnce()
{
    if (loaded_)
        return;
    loaded_ = true;
    present_ = !mailProgramOnPath().isEmpty();
}

// xdg-email always opens the compose window and has no owner window, so the
// flags and the parent change nothing here.
std::uint32_t TSimpleMail::SendMail(const MapiMessage& message, std::uint32_t /*flags*/, QWidget* /*uiParent*/)
{
    LoadOnce();
    if (!present_)
        return kMailUnavailable;
    if (program_.isEmpty())
        program_ = mailProgramOnPath();
    if (program_.isEmpty())
        return kMailUnavailable;

    // Every value travels as an argument of its own, in UTF-8 as announced by
    // --utf8. Each option consumes the argument after it whatever it starts
    // with; only a bare address could be taken for an option, so one that
    // starts with "-" is refused. xdg-email knows no "--".
    QList<QByteArray> args{QByteArrayLiteral("--utf8")};
    if (message.lpszSubject && !message.lpszSubject->isEmpty())
        args << QByteArrayLiteral("--subject") << message.lpszSubject->toUtf8();
    if (message.lpszNoteText && !message.lpszNoteText->isEmpty())
        args << QByteArrayLiteral("--body") << message.lpszNoteText->toUtf8();
    if (message.nFileCount == 1 && message.lpFiles && message.lpFiles->lpszPathName) {
        // An absolute path never starts with "-".
        const QString path = QFileInfo(*message.lpFiles->lpszPathName).absoluteFilePath();
        args << QByteArrayLiteral("--attach") << QFile::encodeName(path);
    }
    if (message.nRecipCount == 1 && message.lpRecips && message.lpRecips->lpszAddress) {
        const QString& address = *message.lpRecips->lpszAddress;
        if (address.startsWith(QLatin1Char('-')))
            return kMailUnknownRecipient;
        args << address.toUtf8();
    }
    return resultOf(RunHandOff(program_, args, wait_));
}

TSimpleMail& SimpleMail()
{
    static TSimpleMail mail;
    return mail;
}

std::uint32_t SendMailWithAttachment(TSimpleMail& mail, const QString& recipientName,
    const QString& recipientAddress, const QString& senderName, const QString& senderName2,
    const QString& subject, const QString& body, const QString& attachmentPath, bool showDialog)
{
    const MapiMessage message = BuildMailMessage(recipientName, recipientAddress, senderName, senderName2,
        subject, body, attachmentPath);
    return mail.SendMail(message, showDialog ? MAPI_DIALOG : 0, nullptr);
}

std::uint32_t SendMailWithAttachment(const QString& recipientName, const QString& recipientAddress,
    const QString& senderName, const QString& senderName2, const QString& subject, const QString& body,
    const QString& attachmentPath, bool showDialog)
{
    return SendMailWithAttachment(SimpleMail(), recipientName, recipientAddress, senderName, senderName2,
        subject, body, attachmentPath, showDialog);
}

} // namespace lv
