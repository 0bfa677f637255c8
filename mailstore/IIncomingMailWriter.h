// How the mail operations hand what the service sent to the client's mail
// store: a new mail, the rest of a body, one piece of an attachment. The
// writer implements it; the operations (protocol/) read the response into
// these records and call it through the factory's context.
#pragma once

#include <cstdint>
#include <string>

#include "mailstore/IncomingMail.h"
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
  // Writes `mail` into the Inbox, or with `rss` into its RSS subfolder, and
  // raises the new-mail alert. 0 also when the mail has no head and when the
  // store holds a mail of its service number already (nothing is written);
  // on a failure nothing is left of the mail.
  virtual Result WriteNewMail(const IncomingMail& mail, bool rss) = 0;
  // Appends `piece`, asked for from `position` (UTF-8 bytes), to the body
  // of the stored message `entryId` (base64 entry-ID text) when the body
  // holds exactly `position` bytes and the piece ends within the announced
  // length; another piece is not stored (a failure).
  virtual Result AppendBody(const std::string& entryId, std::uint32_t position,
                            const BodyPiece& piece) = 0;
  // Appends `bytes` to attachment `order` of message `entryId` when the
  // attachment holds exactly `position` bytes (a piece that does not follow
  // on is not stored); `progress` tells where the attachment stands.
  virtual Result AppendAttachmentChunk(const std::string& entryId, std::int32_t order,
                                       std::uint32_t position, const std::string& bytes,
                                       AttachmentProgress& progress) = 0;
  // The download of the body (`order` 0) or of attachment `order` of message
  // `entryId` ended before it was complete: its fetch mark is cleared, so
  // that the pass after the next login asks for it again, and its back-off
  // grows (mailstore/DownloadRequests.h). Nothing changes when no request
  // was marked (it was withdrawn, or has completed).
  virtual Result DownloadCut(const std::string& entryId, std::int32_t order) = 0;
};

}  // namespace orv
