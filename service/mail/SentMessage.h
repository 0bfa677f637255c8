// A mail a client sent, rebuilt with GMime 3 as the RFC 5322 message that
// is delivered and handed on: From, To, Cc, Date, Subject, Message-ID, the
// In-Reply-To, References and Reply-To when the client gave them, the text
// body (UTF-8) and the attachments (base64, RFC 2231 file names, the type
// the client gave). Bcc recipients are in the envelope only.
#pragma once

#include <string>
#include <vector>

namespace orv::service {

struct SentAttachment {
  std::string fileName;
  std::string contentType;  // "type/subtype"; empty or unusable: the file name's type
  std::string data;
};

// What the send request carries, texts in UTF-8 and address lists in the
// client's form ("\"NAME\" <ADDRESS>" joined with ",").
struct SentMail {
  std::string time;  // "Wed,1 Oct 2008 11:04:05 +0800"; unreadable: now
  std::string subject;
  std::string from, to, cc, bcc;
  std::string messageId;                       // "<...>" as the client gave it; empty: one is made
  std::string inReplyTo, references, replyTo;  // header texts; empty: none
  std::string body;
  std::vector<SentAttachment> attachments;
};

struct BuiltMessage {
  std::string bytes;  // the message, LF line ends
  // to, cc, bcc: each address with "@" after its first character, once (any case)
  std::vector<std::string> recipients;
};

// False when no recipient address is left (nothing to deliver).
[[nodiscard]] bool BuildSentMessage(const SentMail& mail, BuiltMessage& built);

}  // namespace orv::service
