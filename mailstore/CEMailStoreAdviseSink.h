// The mail listener's advise sink on the client store. It turns what the
// user does in a mail program into work for the engine: asking for the rest
// of a header-only mail becomes a body fetch, asking for a missing
// attachment the first piece of its download. The marks it keeps in
// PR_MSG_STATUS (0x20) and PROP_ATTACH_STATUS (0x10) keep one request from
// being posted twice; a download that ended unfinished waits for its retry
// time (DownloadRequests.h). A mail of the user's moved into the Outbox
// becomes an EventSendEmail, also while logged out (the queue of mail to
// send, SendQueue, holds it then); without a TO address it goes back to
// Drafts.
#pragma once

#include <vector>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "store/IAdviseSink.h"
#include "store/IMsgStore.h"

namespace orv {

class CEMailStoreAdviseSink final : public IAdviseSink {
 public:
  // All borrowed; they outlive the advise connection. `outbox` is the
  // entry ID of the store's Outbox (empty: the store has none, and no mail
  // is sent).
  CEMailStoreAdviseSink(IMsgStore& store, IEventReporter& reporter, Settings& settings,
                        EntryId outbox)
      : store_(store), reporter_(reporter), settings_(settings), outbox_(std::move(outbox)) {}
  CEMailStoreAdviseSink(const CEMailStoreAdviseSink&) = delete;
  CEMailStoreAdviseSink& operator=(const CEMailStoreAdviseSink&) = delete;

  // Handles the modified and moved notifications of messages in order; the
  // first failure ends the batch and is returned.
  Result OnNotify(const std::vector<Notification>& notifications) override;

 private:
  Result Handle(const Notification& notification);
  // A received mail changed: updates the body's fetch mark and asks for the
  // body or an attachment.
  Result OnReceivedMailModified(const Notification& notification, IMessage& message,
                                const EntryId& id);
  Result FetchBody(const Notification& notification, IMessage& message, const EntryId& id);
  Result FetchAttachment(IMessage& message, const EntryId& id);
  // A mail of mine with the unsent flag was moved: into the Outbox it is
  // sent when it has a TO address, else it goes back to Drafts.
  Result OnOutgoingMailMoved(const Notification& notification, IMessage& message,
                             const EntryId& id);
  // Posts the send (logged out, with a log line that it waits), unless the
  // mail is already in a send request.
  Result Send(const Notification& notification, IMessage& message, const EntryId& id);

  IMsgStore& store_;
  IEventReporter& reporter_;
  Settings& settings_;
  const EntryId outbox_;
};

}  // namespace orv
