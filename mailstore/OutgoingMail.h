// A mail of the Outbox as the send operation needs it: its Message-ID, the
// headers that thread it under the mail it answers, the subject, the recipients, the body and the
// attachments whose data could be read, as the store holds them (the operation bounds and formats
// them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum class RecipientKind { kTo, kCc, kBcc };

struct OutgoingRecipient {
  RecipientKind kind = RecipientKind::kTo;
  std::string name;  // may be empty
  std::string address;
};

struct OutgoingAttachment {
  std::int32_t number = 0;  // the attachment's number in the message
  std::string fileName;
  std::string contentType;  // "type/subtype"; empty when the store has none
  std::string data;
};

struct OutgoingMail {
  std::string messageId;                       // "<...>", the same at every attempt
  std::string inReplyTo, references, replyTo;  // header texts; empty when absent
  std::string subject;
  std::vector<OutgoingRecipient> recipients;  // in the order of the recipient table
  std::string body;
  std::vector<OutgoingAttachment> attachments;
};

}  // namespace orv
