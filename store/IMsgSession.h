// A logged-on messaging session. Each user of the store (the engine's mail
// writer, the mail listener, the SMS helper) opens one of its own and uses
// it, and the objects opened through it, on one thread at a time.
#pragma once

#include <memory>

#include "store/EntryId.h"
#include "store/IMsgStore.h"
#include "store/ITable.h"

namespace orv {

class IMsgSession {
 public:
  virtual ~IMsgSession() = default;
  // Columns: PR_ENTRYID, PR_DISPLAY_NAME.
  virtual Result GetMsgStoresTable(std::unique_ptr<ITable>& table) = 0;
  virtual Result OpenMsgStore(const EntryId& id, std::unique_ptr<IMsgStore>& store) = 0;
  // Ends the session: later calls fail with MAPI_E_END_OF_SESSION; stores
  // opened through it stay usable until released.
  virtual Result Logoff() = 0;
};

}  // namespace orv
