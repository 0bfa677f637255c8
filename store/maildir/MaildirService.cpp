/*
 * Creates, lists and opens stores, each a directory directly below the mail root. Sessions hold
 * the service's shared state, whose map keeps one core per display name, so stores opened through
 * different sessions work on the same core. The table and OpenMsgStore each scan the mail root
 * afresh and agree through a hash of the store's name in the entry id. DeliverMessage is static
 * and writes its file without using that state.
 */
#include "store/maildir/MaildirService.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "store/FolderName.h"
#include "store/RowTable.h"
#include "store/StoreRoles.h"
#include "store/maildir/MaildirFiles.h"
#include "store/maildir/MaildirNames.h"
#include "store/maildir/MaildirObjects.h"

namespace orv {
namespace {

// Creates `path` and any missing parent (the last one private to the user).
Result MakeDirectories(const std::string& path) {
  // Makes each prefix that ends before a slash, so the path must end in "/" for its last directory
  // to be made. For /home/u/Mail/ the calls are /home, /home/u and /home/u/Mail; only the last,
  // whose slash ends the path, gets mode 0700. The search starts at 1 to pass over the leading
  // slash.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), slash + 1 == path.size() ? 0700 : 0755) != 0 && errno != EEXIST) {
      return ResultFromErrno(errno);
    }
  }
  return S_OK;
}

// The stores below the mail directory: every Maildir there.
std::vector<std::string> StoreNames(const std::string& mailRoot) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(mailRoot.c_str());
  // A mail root that is missing or cannot be opened gives an empty list, not an error.
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || !IsMaildirFolder(mailRoot + name + "/")) continue;
    names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting keeps the rows of the store table in a stable one.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

MaildirMessageService::MaildirMessageService(std::string mailRoot)
    : shared_(std::make_shared<Shared>(std::move(mailRoot))) {}

MaildirMessageService::~MaildirMessageService() = default;

Result MaildirMessageService::Shared::Core(const std::string& displayName,
                                           std::shared_ptr<MaildirCore>& core) {
  // Held across MaildirCore::Open, so two sessions asking at once cannot open two cores for one
  // store. A failed open is not kept in the map, and the next call tries again.
  std::lock_guard<std::mutex> guard(mutex);
  const auto found = cores.find(displayName);
  if (found != cores.end()) {
    core = found->second;
    return S_OK;
  }
  const Result result = MaildirCore::Open(mailRoot, displayName, core);
  if (result == S_OK) cores[displayName] = core;
  return result;
}

Result MaildirMessageService::Logon(std::unique_ptr<IMsgSession>& session) {
  session = std::make_unique<MaildirSession>(shared_);
  return S_OK;
}

Result MaildirMessageService::ProvisionStore(const std::string& displayName) {
  // The name becomes a path component, so it is checked before any directory is made.
  if (!IsValidFolderName(displayName)) return E_INVALIDARG;
  Result result = MakeDirectories(shared_->mailRoot);
  const std::string root = shared_->mailRoot + displayName + "/";
  for (const StoreRole& role : kStoreRoles) {
    const std::string dir = role.maildirFolder;
    if (result == S_OK) {
      // A role with an empty folder name is the store's root itself: "" gives root and false,
      // ".Sent" gives root + ".Sent/" and true. After a first failure the remaining steps are
      // skipped and that result is returned.
      result = CreateMaildirFolder(root + dir + (dir.empty() ? "" : "/"), !dir.empty());
    }
  }
  std::shared_ptr<MaildirCore> core;
  if (result == S_OK) result = shared_->Core(displayName, core);
  if (result == S_OK) {
    std::lock_guard<std::recursive_mutex> guard(core->mutex());
    core->Refresh();
  }
  return result;
}

Result MaildirMessageService::DeliverMessage(const std::string& mailRoot,
                                             const std::string& displayName,
                                             const std::string& folderDir, std::string_view bytes) {
  if (!IsValidFolderName(displayName)) return E_INVALIDARG;
  const std::string folder =
      mailRoot + displayName + "/" + folderDir + (folderDir.empty() ? "" : "/");
  if (!IsMaildirFolder(mailRoot + displayName + "/") || !IsMaildirFolder(folder)) {
    return MAPI_E_NOT_FOUND;
  }
  return DeliverMessageFile(folder, NewMaildirUnique(), bytes);
}

Result MaildirSession::GetMsgStoresTable(std::unique_ptr<ITable>& table) {
  if (loggedOff_) return MAPI_E_END_OF_SESSION;
  std::vector<RowTable::RowSource> rows;
  for (const std::string& name : StoreNames(shared_->mailRoot)) {
    // The name is captured by value because the table keeps this function after the list of names
    // is gone. Values follow the order of the requested columns, and an unknown tag gets an error
    // value so that the positions still match.
    rows.push_back([name](const std::vector<PropTag>& columns, PropRow& row) {
      for (const PropTag tag : columns) {
        if (tag == PR_ENTRYID) {
          row.push_back(PropValue::Binary(tag, MakeEntryId({MAPI_STORE, HashName32(name), 0})));
        } else if (tag == PR_DISPLAY_NAME) {
          row.push_back(PropValue::Text(tag, name));
        } else {
          row.push_back(PropValue::Error(tag));
        }
      }
      return S_OK;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID, PR_DISPLAY_NAME},
                                     std::move(rows));
  return S_OK;
}

Result MaildirSession::OpenMsgStore(const EntryId& id, std::unique_ptr<IMsgStore>& store) {
  if (loggedOff_) return MAPI_E_END_OF_SESSION;
  EntryIdParts parts;
  if (!ParseEntryId(id, parts) || parts.objectType != MAPI_STORE) return MAPI_E_INVALID_ENTRYID;
  for (const std::string& name : StoreNames(shared_->mailRoot)) {
    // The id holds a hash, not the name, so the name is found by hashing each store present now; a
    // store removed since the id was made ends in MAPI_E_NOT_FOUND.
    if (HashName32(name) != parts.storeTag) continue;
    std::shared_ptr<MaildirCore> core;
    const Result result = shared_->Core(name, core);
    if (result != S_OK) return result;
    store = std::make_unique<MaildirStore>(std::move(core));
    return S_OK;
  }
  return MAPI_E_NOT_FOUND;
}

}  // namespace orv
