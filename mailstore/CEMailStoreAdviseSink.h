// The mail listener's advise sink on the client store. It turns what the
// user does in a mail program into work for the engine: asking for the rest
// of a header-only mail becomes a body fetch, asking for a missing
// attachment the first piece of its download. The marks it keeps in
// PR_MSG_STATUS (0x20) and PROP_ATTACH_STATUS (0x10) keep one request from
// being posted twice.
//
// Mail moved into the Outbox is not handled yet: the send step joins this
// sink with sending, as the moved-and-outgoing branch of OnNotify.
#pragma once

#include <vector>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "store/IAdviseSink.h"
#include "store/IMsgStore.h"

namespace orv {

class CEMailStoreAdviseSink final : public IAdviseSink {
 public:
  // All borrowed; they outlive the advise connection.
  CEMailStoreAdviseSink(IMsgStore& store, IEventReporter& reporter, Settings& settings)
      : store_(store), reporter_(reporter), settings_(settings) {}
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

  IMsgStore& store_;
  IEventReporter& reporter_;
  Settings& settings_;
};

}  // namespace orv
