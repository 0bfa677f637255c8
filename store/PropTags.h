// Property tags, flags and status bits of the messaging store. A tag holds a
// property identifier in its upper 16 bits and a value type in its lower 16.
// Texts are UTF-8 whatever the tag's type says (the type keeps its UTF-16
// name so that the tags keep their values as the store has always used them).
#pragma once

#include <cstdint>

namespace orv {

using PropTag = std::uint32_t;

constexpr PropTag PropType(PropTag tag) { return tag & 0xFFFFu; }
constexpr PropTag PropId(PropTag tag) { return tag >> 16; }
constexpr PropTag MakePropTag(std::uint32_t type, std::uint32_t id) { return (id << 16) | type; }

// Value types.
constexpr std::uint32_t PT_LONG = 0x0003;     // 32-bit signed
constexpr std::uint32_t PT_ERROR = 0x000A;    // a property that could not be read
constexpr std::uint32_t PT_UNICODE = 0x001F;  // text
constexpr std::uint32_t PT_SYSTIME = 0x0040;  // FILETIME
constexpr std::uint32_t PT_BINARY = 0x0102;   // bytes

// Common properties.
constexpr PropTag PR_ENTRYID = 0x0FFF0102;
constexpr PropTag PR_OBJECT_TYPE = 0x0FFE0003;
constexpr PropTag PR_PARENT_ENTRYID = 0x0E090102;
constexpr PropTag PR_DISPLAY_NAME = 0x3001001F;

// Store properties: the entry IDs of the folders by role.
constexpr PropTag PR_CE_IPM_INBOX_ENTRYID = 0x81060102;
constexpr PropTag PR_CE_IPM_DRAFTS_ENTRYID = 0x81040102;
constexpr PropTag PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
constexpr PropTag PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr PropTag PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;

// Message properties.
constexpr PropTag PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr PropTag PR_MESSAGE_FLAGS = 0x0E070003;
constexpr PropTag PR_MSG_STATUS = 0x0E170003;
constexpr PropTag PR_SUBJECT = 0x0037001F;
constexpr PropTag PR_SENDER_EMAIL_ADDRESS = 0x0C1F001F;
constexpr PropTag PR_BODY = 0x1000001F;
// The HTML a message shows (read only): its text/html alternative, or the
// HTML that stands for the body of a mail without a text one.
constexpr PropTag PR_BODY_HTML = 0x1013001F;
// The headers that threads and replies need, as header texts: the
// Message-ID ("<...>", given when the message is made), In-Reply-To,
// References, Reply-To (an address list), List-Id and List-Post.
constexpr PropTag PR_INTERNET_MESSAGE_ID = 0x1035001F;
constexpr PropTag PR_IN_REPLY_TO_ID = 0x1042001F;
constexpr PropTag PR_INTERNET_REFERENCES = 0x1039001F;
constexpr PropTag PROP_REPLY_TO = 0x1026001F;
constexpr PropTag PROP_LIST_ID = 0x1027001F;
constexpr PropTag PROP_LIST_POST = 0x1028001F;
// The zone a received mail's time was written in, minutes ahead of UTC: its
// Date shows that zone (absent: the user's own).
constexpr PropTag PROP_DATE_ZONE = 0x10290003;
// A line the message file shows after an incomplete body (how much is
// missing, how to fetch it); not part of PR_BODY. Empty: none.
constexpr PropTag PROP_BODY_MARKER = 0x102A001F;
// Where a saved message's file is, for programs that read it there (a
// store without files has none); computed, never set.
constexpr PropTag PROP_MESSAGE_FILE = 0x102C001F;
// A message's recipients and attachments as a whole: named in "modified"
// notifications when a recipient or an attachment changed.
constexpr PropTag PR_MESSAGE_RECIPIENTS = 0x0E12000D;
constexpr PropTag PR_MESSAGE_ATTACHMENTS = 0x0E13000D;
// The client's own message properties.
constexpr PropTag PROP_SERVICE_MAIL_ID = 0x10100003;    // the service's identity of the mail
constexpr PropTag PROP_BODY_FULL_LENGTH = 0x10070003;   // announced body length, UTF-8 bytes
constexpr PropTag PROP_HANDED_TO_SERVICE = 0x00340003;  // 1 while in a send request
// A download of the body (on the message) or of an attachment (on the
// attachment) that ended before it was complete: how often in a row, and
// when it may be asked for again.
constexpr PropTag PROP_FETCH_FAILURES = 0x10240003;
constexpr PropTag PROP_FETCH_RETRY_AT = 0x10250040;
// When the client stored the mail: a received mail when it was written, a
// sent one when it was marked sent. Old-mail cleaning counts age from it and
// deletes nothing without it.
constexpr PropTag PROP_STORED_TIME = 0x10110040;
// A mail to send: its Message-ID (given before the first attempt), the
// failed attempts, the time of the first failure and of the next attempt.
constexpr PropTag PROP_SEND_MESSAGE_ID = 0x1020001F;
constexpr PropTag PROP_SEND_FAILURES = 0x10210003;
constexpr PropTag PROP_SEND_FIRST_FAILURE = 0x10220040;
constexpr PropTag PROP_SEND_NEXT_TRY = 0x10230040;

// Recipient properties.
constexpr PropTag PR_RECIPIENT_TYPE = 0x0C150003;
constexpr PropTag PR_ADDRTYPE = 0x3002001F;
constexpr PropTag PR_EMAIL_ADDRESS = 0x3003001F;

// Attachment properties.
constexpr PropTag PR_ATTACH_NUM = 0x0E210003;
constexpr PropTag PR_ATTACH_SIZE = 0x0E200003;
constexpr PropTag PR_ATTACH_METHOD = 0x37050003;
constexpr PropTag PR_ATTACH_FILENAME = 0x3704001F;
constexpr PropTag PR_ATTACH_TRANSPORT_NAME = 0x370C001F;
constexpr PropTag PR_ATTACH_DATA_BIN = 0x37010102;
constexpr PropTag PR_ATTACH_MIME_TAG = 0x370E001F;  // "type/subtype"
// The text an attachment's part shows while its data has not arrived.
constexpr PropTag PROP_ATTACH_NOTE = 0x102B001F;
// The client's own attachment properties (same tags as message properties,
// on another kind of object).
constexpr PropTag PROP_ATTACH_ORDER = 0x0E070003;   // the service's order number (2, 3, ...)
constexpr PropTag PROP_ATTACH_STATUS = 0x0E170003;  // bits below

// Object types (PR_OBJECT_TYPE and notifications).
constexpr std::uint32_t MAPI_STORE = 1;
constexpr std::uint32_t MAPI_FOLDER = 3;
constexpr std::uint32_t MAPI_MESSAGE = 5;
constexpr std::uint32_t MAPI_ATTACH = 7;

// PR_MESSAGE_FLAGS bits.
constexpr std::int32_t MSGFLAG_READ = 0x01;
constexpr std::int32_t MSGFLAG_UNSENT = 0x08;
constexpr std::int32_t MSGFLAG_FROMME = 0x20;

// PR_MSG_STATUS bits.
constexpr std::int32_t MSGSTATUS_REMOTE_DOWNLOAD = 0x1000;  // the user asks for the rest
constexpr std::int32_t MSGSTATUS_BODY_FETCH_REQUESTED = 0x20;
constexpr std::int32_t MSGSTATUS_BODY_INCOMPLETE = 0x100000;
constexpr std::int32_t MSGSTATUS_ATTACHMENT_PENDING = 0x200000;

// PROP_ATTACH_STATUS bits.
constexpr std::int32_t ATTACH_STATUS_CLIENT = 0x2000000;  // always set by the client
constexpr std::int32_t ATTACH_STATUS_INCOMPLETE = 0x10000;
constexpr std::int32_t ATTACH_STATUS_DOWNLOAD_WANTED = 0x1000;
constexpr std::int32_t ATTACH_STATUS_FETCH_REQUESTED = 0x10;

// PR_ATTACH_METHOD.
constexpr std::int32_t ATTACH_BY_VALUE = 1;

// PR_RECIPIENT_TYPE.
constexpr std::int32_t MAPI_TO = 1;
constexpr std::int32_t MAPI_CC = 2;
constexpr std::int32_t MAPI_BCC = 3;

// Notification event types and the mask the client advises with.
constexpr std::uint32_t fnevObjectCreated = 0x04;
constexpr std::uint32_t fnevObjectDeleted = 0x08;
constexpr std::uint32_t fnevObjectModified = 0x10;
constexpr std::uint32_t fnevObjectMoved = 0x20;
constexpr std::uint32_t fnevObjectCopied = 0x40;
constexpr std::uint32_t kAdviseAllObjectEvents = 0x7C;

}  // namespace orv
