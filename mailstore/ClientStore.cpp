#include "mailstore/ClientStore.h"

#include "base/Log.h"
#include "store/StoreRoles.h"

namespace orv {

Result OpenMessagingSession(IMessageService& service, std::unique_ptr<IMsgSession>& session) {
  std::unique_ptr<IMsgSession> opened;
  const Result result = service.Logon(opened);
  if (result == S_OK) session = std::move(opened);
  return result;
}

Result FindStoreByName(IMsgSession& session, std::string_view displayName,
                       std::unique_ptr<IMsgStore>& store) {
  std::unique_ptr<ITable> table;
  Result result = session.GetMsgStoresTable(table);
  if (result == S_OK) result = table->SetColumns({PR_ENTRYID, PR_DISPLAY_NAME});
  if (result != S_OK) return result;
  for (;;) {
    std::vector<PropRow> rows;
    result = table->QueryRows(1, rows);
    if (result != S_OK) return result;
    if (rows.size() != 1) return E_STORE_LOOKUP;
    const PropRow& row = rows.front();
    if (row.size() < 2 || !row[1].Holds(PR_DISPLAY_NAME)) return E_FAIL;
    if (row[1].AsText() != displayName) continue;
    std::unique_ptr<IMsgStore> opened;
    result = session.OpenMsgStore(row[0].AsBinary(), opened);
    if (result != S_OK) return result;
    if (!opened) return E_STORE_OPEN;
    store = std::move(opened);
    return S_OK;
  }
}

Result FindClientStore(IMsgSession& session, std::unique_ptr<IMsgStore>& store) {
  return FindStoreByName(session, kClientStoreName, store);
}

Result OpenClientStore(IMessageService& service, std::unique_ptr<IMsgSession>& session,
                       std::unique_ptr<IMsgStore>& store) {
  // The session is declared first, so on an early return the store is destroyed before it.
  std::unique_ptr<IMsgSession> opened;
  std::unique_ptr<IMsgStore> found;
  Result result = OpenMessagingSession(service, opened);
  if (result == S_OK) result = FindClientStore(*opened, found);
  if (result != S_OK) return result;
  session = std::move(opened);
  store = std::move(found);
  return S_OK;
}

Result OpenStoreFolder(IMsgStore& store, PropTag tag, std::unique_ptr<IMapiFolder>& folder) {
  std::vector<PropValue> values;
  const Result result = store.GetProps({tag}, values);
  // The warning says that a requested property could not be read. Only one was requested, so it is
  // the folder's ID that is missing.
  if (result != S_OK) return result == MAPI_W_ERRORS_RETURNED ? MAPI_E_NOT_FOUND : result;
  if (values.size() != 1 || !values[0].Holds(tag)) return E_FAIL;
  return store.OpenFolder(values[0].AsBinary(), folder);
}

Result ProvisionClientAccount(IMessageService& service) {
  const Result result = service.ProvisionStore(kClientStoreName);
  if (result == S_OK) {
    logText("The client mail account was created");
  } else {
    logNumber("The client mail account could not be created: ", result);
  }
  return result;
}

namespace {

// Provisions the account when it is not there, or its missing folders.
Result EnsureStandardFolders(IMessageService& service) {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  Result result = OpenMessagingSession(service, session);
  if (result == S_OK) result = FindClientStore(*session, store);
  // Any failure to log on or find the store leads to provisioning, not just a missing store.
  if (result != S_OK) return ProvisionClientAccount(service);
  for (const StoreRole& role : kStoreRoles) {
    std::unique_ptr<IMapiFolder> folder;
    if (OpenStoreFolder(*store, role.property, folder) == S_OK) continue;
    logPair("A folder of the client mail account was missing and is created again: ",
            role.displayName);
    // One call covers the whole account, so the check stops at the first folder that does not
    // open.
    return service.ProvisionStore(kClientStoreName);
  }
  return S_OK;
}

}  // namespace

Result EnsureClientAccount(IMessageService& service) {
  Result result = EnsureStandardFolders(service);
  // The check above closed its own session, and the store may have been created only now, so both
  // are opened again.
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMapiFolder> inbox, rss;
  if (result == S_OK) result = OpenMessagingSession(service, session);
  if (result == S_OK) result = FindClientStore(*session, store);
  if (result == S_OK) result = OpenStoreFolder(*store, PR_CE_IPM_INBOX_ENTRYID, inbox);
  if (result == S_OK) result = inbox->CreateFolder(kRssFolderName, rss);
  return result;
}

}  // namespace orv
