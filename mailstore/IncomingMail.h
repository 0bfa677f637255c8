// A received mail as the writer stores it: the head, the body bytes and the
// attachments with the data that arrived, every number range-checked and
// every text within the bounds below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// Bounds of what a received mail keeps (the text is cut at a character
// boundary beyond them).
constexpr std::size_t kMaxSubjectBytes = 998;
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::size_t kMaxSummaryBytes = 998;
constexpr std::size_t kMaxRecipients = 1000;
constexpr std::size_t kMaxAttachments = 1000;
constexpr std::size_t kMaxHeaderTextBytes = 2000;  // each threading header

struct IncomingAttachment {
  std::string fileName;  // a name only: any folder part is dropped
  std::string summary;
  std::string contentType;          // "type/subtype" when the service gave a valid one
  std::int32_t order = 0;           // >= 1
  std::int32_t length = 0;          // >= 0, the full size
  std::optional<std::string> data;  // the bytes, when they were delivered
};

struct IncomingMail {
  bool hasHead = false;
  std::optional<std::int32_t> identity;  // the service's number, when it is one (> 0)
  std::string time;
  bool timeZoneKept = false;  // the time's own zone is the one to show
  std::string subject;
  // The address lists; absent attributes stay empty.
  std::optional<std::string> from, to, cc, bcc;
  // The original headers that threads and replies need, when the service
  // gives them; each empty when absent.
  std::string messageId;  // "<...>"
  std::string inReplyTo, references, replyTo, listId, listPost;
  bool bodyAnnounced = false;              // the head announces a body
  std::optional<std::int32_t> bodyLength;  // its length, when it is a number >= 0
  std::optional<std::string> body;         // the body bytes, when they were delivered
  bool bodyUtf8 = false;                   // UTF-8; otherwise UTF-16LE
  std::vector<IncomingAttachment> attachments;
  // Attachments left out: order or length not a number in range, or beyond
  // kMaxAttachments.
  std::size_t attachmentsLeftOut = 0;
};

// A piece of a body that a body fetch brought.
struct BodyPiece {
  std::string bytes;
  bool utf8 = false;  // otherwise UTF-16LE
};

}  // namespace orv
