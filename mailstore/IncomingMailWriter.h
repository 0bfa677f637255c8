// Turns what the service sends into messages of the client's store: a new
// mail, the rest of a body, one piece of an attachment. Each call opens a
// session and the client store of its own and releases them when it ends;
// the writer runs on the engine's thread, one response at a time.
#pragma once

#include <functional>
#include <string>

#include "config/Settings.h"
#include "device/IMailAlert.h"
#include "mailstore/IIncomingMailWriter.h"
#include "store/IMessageService.h"

namespace orv {

// A new mail once it is stored: where its file is (empty for a store
// without files), its sender's address list and its subject.
struct StoredMailNotice {
  std::string path;
  std::string from;
  std::string subject;
};
// Called on the writer's thread after each new mail is stored; must return
// soon.
using NewMailObserver = std::function<void(const StoredMailNotice&)>;

class IncomingMailWriter final : public IIncomingMailWriter {
 public:
  // All borrowed; they outlive the writer. `observer` may be empty.
  IncomingMailWriter(IMessageService& service, Settings& settings, IMailAlert& alert,
                     NewMailObserver observer = {})
      : service_(service), settings_(settings), alert_(alert), observer_(std::move(observer)) {}
  IncomingMailWriter(const IncomingMailWriter&) = delete;
  IncomingMailWriter& operator=(const IncomingMailWriter&) = delete;

  // The head (time, subject, sender, recipients), the body as far as it was
  // sent and the attachments, saved as one message; on any failure the
  // message is deleted and the failure returned. A time that cannot be read
  // gives the time of receipt; the sender is the first `from` entry (none:
  // no sender). In complete-download mode the attachments still incomplete
  // are marked for download once the mail is saved. On success the alert
  // of "alert_type" is raised and the observer told. A mail whose service number the store holds
  // already (in any folder) is not written again and raises no alert.
  // When the store cannot be opened its own code is returned.
  Result WriteNewMail(const IncomingMail& mail, bool rss) override;
  // The text of the piece after the stored body; a character cut off at the
  // piece's end is left for the next fetch. The body's marks are then
  // cleared (the incomplete mark stays while the body is still shorter than
  // announced). A piece that does not follow on from the stored body, or
  // would run past the announced length (a range asked for twice, an answer
  // from another position), is not stored: MAPI_E_CORRUPT_DATA, logged.
  Result AppendBody(const std::string& entryId, std::uint32_t position,
                    const BodyPiece& piece) override;
  Result AppendAttachmentChunk(const std::string& entryId, std::int32_t order,
                               std::uint32_t position, const std::string& bytes,
                               AttachmentProgress& progress) override;
  Result DownloadCut(const std::string& entryId, std::int32_t order) override;

 private:
  IMessageService& service_;
  Settings& settings_;
  IMailAlert& alert_;
  NewMailObserver observer_;
};

}  // namespace orv
