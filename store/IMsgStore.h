// One message store: the client's mail account, or the SMS store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/MessageLoop.h"
#include "store/EntryId.h"
#include "store/IAdviseSink.h"
#include "store/IMapiFolder.h"
#include "store/IMessage.h"

namespace orv {

class IMsgStore {
 public:
  virtual ~IMsgStore() = default;
  // PR_ENTRYID, PR_DISPLAY_NAME and the folder entry IDs by role
  // (PR_CE_IPM_INBOX_ENTRYID, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID,
  // PR_IPM_SENTMAIL_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID).
  virtual Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) = 0;
  // Every object is opened for reading and writing.
  virtual Result OpenFolder(const EntryId& id, std::unique_ptr<IMapiFolder>& folder) = 0;
  virtual Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) = 0;
  // The entry ID of a message of the store, in any folder, whose 32-bit
  // property `tag` is `value` (the first that the store finds);
  // MAPI_E_NOT_FOUND when there is none.
  virtual Result FindMessage(PropTag tag, std::int32_t value, EntryId& id) = 0;
  // Tells `sink` about every change of the store's objects whose event type
  // is in `eventMask`, made by any session of this process or (where the
  // store lives on disk) by another program. Notifications are posted to
  // `deliverOn`, which the advising thread runs; it must outlive the
  // connection. The store keeps `sink` until Unadvise.
  virtual Result Advise(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink,
                        MessageLoop& deliverOn, std::uint32_t& connection) = 0;
  // Ends the connection; after it returns the sink is not called again.
  virtual Result Unadvise(std::uint32_t connection) = 0;
};

}  // namespace orv
