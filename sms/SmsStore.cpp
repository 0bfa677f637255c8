#include "sms/SmsStore.h"

#include "mailstore/ClientStore.h"

namespace orv {

Result OpenSmsStore(IMessageService& service, std::unique_ptr<IMsgSession>& session,
                    std::unique_ptr<IMsgStore>& store) {
  std::unique_ptr<IMsgSession> opened;
  std::unique_ptr<IMsgStore> found;
  Result result = OpenMessagingSession(service, opened);
  if (result == S_OK) result = FindStoreByName(*opened, kSmsStoreName, found);
  if (result != S_OK) return result;
  session = std::move(opened);
  store = std::move(found);
  return S_OK;
}

// Provisioning adds only what is missing, so it is safe on a complete store.
Result EnsureSmsStore(IMessageService& service) { return service.ProvisionStore(kSmsStoreName); }

}  // namespace orv
