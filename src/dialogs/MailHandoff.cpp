#include "dialogs/MailHandoff.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <vector>

extern char** environ;

namespace lv {

namespace {

constexpr std::uint32_t kNotInBody = 0xFFFFFFFFu;

QString mailProgramOnPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

// What xdg-email's exit status means for the caller.
std::uint32_t resultOfExit(int status)
{
    if (!WIFEXITED(status))
        return kMailFailure;
    switch (WEXITSTATUS(status)) {
    case 0: return kMailSuccess;
    case 2: return kMailAttachmentNotFound;
    default: return kMailFailure;
    }
}

// Once we stop waiting, the mail program runs on by itself; someone must still
// collect its exit status so it leaves no zombie behind.
void reapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Starts the program with exactly these arguments (no shell is involved) and
// waits for it up to `wait`.
std::uint32_t runAndWait(const QString& program, const QList<QByteArray>& args, std::chrono::milliseconds wait)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<char*> argv;
    argv.reserve(static_cast<std::size_t>(args.size()) + 2);
    argv.push_back(const_cast<char*>(path.constData()));
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return kMailFailure;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return resultOfExit(status);
        if (done < 0 && errno != EINTR)
            return kMailFailure;
        if (Clock::now() >= deadline) {
            reapLater(pid);
            return kMailSuccess;   // the compose window is still open: the hand-off took place
        }
        const timespec step{0, 10 * 1000 * 1000};
        nanosleep(&step, nullptr);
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
    return runAndWait(program_, args, wait_);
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
