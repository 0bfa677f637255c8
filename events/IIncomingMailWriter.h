// How the mail operations hand what the service sent to the client's mail
// store: a new mail, the rest of a body, one piece of an attachment. The
// writer (mailstore/) implements it; the operations (protocol/) call it
// through the factory's context, so neither needs the other's layer.
#pragma once

#include <cstdint>
#include <string>

#include "events/Response.h"
#include "platform/ResultCodes.h"

namespace orv {

// Where an attachment stands after a piece was appended.
struct AttachmentProgress {
  bool complete = false;
  std::uint32_t fullSize = 0;  // as announced by the service
  std::uint32_t stored = 0;    // bytes held now
  std::uint32_t appended = 0;  // bytes this piece added
};

class IIncomingMailWriter {
 public:
  virtual ~IIncomingMailWriter() = default;
  // Writes the response's mail into the Inbox, or with `rss` into its RSS
  // subfolder, and raises the new-mail alert. 0 also when the response
  // carries no mail head (nothing is written); on a failure nothing is left
  // of the mail.
  virtual Result WriteNewMail(const Response& response, bool rss) = 0;
  // Appends the response's body text to the stored message `entryId`
  // (base64 entry-ID text).
  virtual Result AppendBody(const Response& response, const std::string& entryId) = 0;
  // Appends the response's data to attachment `order` of message `entryId`
  // when the attachment holds exactly `position` bytes (a piece that does not
  // follow on is not stored); `progress` tells where the attachment stands.
  virtual Result AppendAttachmentChunk(const Response& response, const std::string& entryId,
                                       std::int32_t order, std::uint32_t position,
                                       AttachmentProgress& progress) = 0;
};

}  // namespace orv
