// The `email` element of a response, read the way the writer uses it:
// numbers range-checked, texts bounded, the binary parts found by index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/Response.h"

namespace orv {

// Bounds of what a received mail keeps (the text is cut at a character
// boundary beyond them).
constexpr std::size_t kMaxSubjectBytes = 998;
constexpr std::size_t kMaxFileNameBytes = 255;
constexpr std::size_t kMaxSummaryBytes = 998;
constexpr std::size_t kMaxRecipients = 1000;
constexpr std::size_t kMaxAttachments = 1000;

struct IncomingAttachment {
  std::string fileName;  // a name only: any folder part is dropped
  std::string summary;
  std::int32_t order = 0;            // >= 1
  std::int32_t length = 0;           // >= 0, the full size
  const PartRecord* data = nullptr;  // the part with its data, when delivered
};

struct IncomingMail {
  bool hasHead = false;
  std::optional<std::int32_t> identity;  // the service's number, when it is one (> 0)
  std::string time;
  std::string subject;
  // The address lists; absent attributes stay empty.
  std::optional<std::string> from, to, cc, bcc;
  bool bodyAnnounced = false;              // email/head/body is there
  std::optional<std::int32_t> bodyLength;  // its length, when it is a number >= 0
  const PartRecord* bodyPart = nullptr;    // the part email/body names, when there is one
  bool bodyUtf8 = false;                   // charset 1; otherwise UTF-16LE
  std::vector<IncomingAttachment> attachments;
  // Attachments left out: order or length not a number in range, or beyond
  // kMaxAttachments.
  std::size_t attachmentsLeftOut = 0;
};

// Reads mxml/response/email of `response`. A response without `email` gives
// a mail without head.
IncomingMail ReadIncomingMail(const Response& response);

// The first binary part of the response, or null.
const PartRecord* FirstBinaryPart(const Response& response);

// The bytes of a part (its reader is consumed).
Result ReadPartBytes(const PartRecord& part, std::string& bytes);

}  // namespace orv
