#pragma once
// Hands a file to the desktop's mail program as the attachment of a new
// message. The message is first filled into a record shaped like the classic
// simple mail interface's message; the send then gives its subject, body,
// attachment and recipient to xdg-email, each as an argument of its own, and
// waits for it to return, the windows repainting meanwhile. The program never
// sends mail itself and does not learn whether the user sent or discarded the
// message; it learns whether a mail program took the message.
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

class QWidget;

namespace lv {

// Recipient classes and the flag that asks for the compose window.
inline constexpr std::uint32_t MAPI_ORIG = 0;
inline constexpr std::uint32_t MAPI_TO = 1;
inline constexpr std::uint32_t MAPI_DIALOG = 8;

// Result codes of a send.
inline constexpr std::uint32_t kMailSuccess = 0;
inline constexpr std::uint32_t kMailUnavailable = 1;        // no mail program: nothing was done
inline constexpr std::uint32_t kMailFailure = 2;            // the mail program failed or could not start
inline constexpr std::uint32_t kMailAttachmentNotFound = 11;
inline constexpr std::uint32_t kMailUnknownRecipient = 14;  // an address the mail program would misread

// A null text (no value) and an empty text are different things in the record.
using MapiText = std::optional<QString>;

struct MapiRecipDesc {
    std::uint32_t ulRecipClass = 0;
    MapiText lpszName;
    MapiText lpszAddress;
    std::uint32_t ulEIDSize = 0;
    const void* lpEntryID = nullptr;
};

struct MapiFileDesc {
    std::uint32_t flFlags = 0;
    std::uint32_t nPosition = 0;   // 0xFFFFFFFF: not placed inside the body text
    MapiText lpszPathName;
    MapiText lpszFileName;
    const void* lpFileType = nullptr;
};

// The record holds its entries itself: lpOriginator is always filled, lpRecips
// and lpFiles hold a value exactly when their count is 1.
struct MapiMessage {
    MapiText lpszSubject;
    MapiText lpszNoteText;
    MapiText lpszMessageType;
    MapiText lpszDateReceived;
    MapiText lpszConversationID;
    std::uint32_t flFlags = 0;
    MapiRecipDesc lpOriginator;
    std::uint32_t nRecipCount = 0;
    std::optional<MapiRecipDesc> lpRecips;
    std::uint32_t nFileCount = 0;
    std::optional<MapiFileDesc> lpFiles;
};

// Fills the message as the hand-off sends it. Every text may be empty.
MapiMessage BuildMailMessage(const QString& recipientName, const QString& recipientAddress,
    const QString& senderName, const QString& senderName2, const QString& subject, const QString& body,
    const QString& attachmentPath);

// The mail service of one run: whether a mail program is present is looked up
// once, at the first send; the program itself until it is found.
class TSimpleMail {
public:
    // How long a send waits for the mail program to return before it lets it
    // run on by itself (the compose window then stays open, the call returns).
    static constexpr std::chrono::milliseconds kDefaultWait{10000};

    explicit TSimpleMail(std::chrono::milliseconds wait = kDefaultWait);

    // kMailUnavailable without doing anything when there is no mail program.
    std::uint32_t SendMail(const MapiMessage& message, std::uint32_t flags, QWidget* uiParent);

private:
    void LoadOnce();

    std::chrono::milliseconds wait_;
    bool loaded_ = false;
    bool present_ = false;
    QString program_;   // absolute path of xdg-email once found
};

// The service the program's windows use.
TSimpleMail& SimpleMail();

// Builds the message and sends it through SimpleMail(); showDialog asks for
// the mail program's own compose window.
std::uint32_t SendMailWithAttachment(const QString& recipientName, const QString& recipientAddress,
    const QString& senderName, const QString& senderName2, const QString& subject, const QString& body,
    const QString& attachmentPath, bool showDialog);

// The same through a given service (a program may hold more than one).
std::uint32_t SendMailWithAttachment(TSimpleMail& mail, const QString& recipientName,
    const QString& recipientAddress, const QString& senderName, const QString& senderName2,
    const QString& subject, const QString& body, const QString& attachmentPath, bool showDialog);

} // namespace lv
