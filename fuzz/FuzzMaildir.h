// The client's mail account as a Maildir in a temporary directory of its
// own, for the targets that write mail through the store: made once per
// run, emptied after each input, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mailstore/ClientStore.h"
#include "store/maildir/MaildirService.h"

namespace orv::fuzz {

class FuzzMaildir {
 public:
  // `name` names the temporary directory; aborts when the account cannot
  // be made (no input could be run).
  explicit FuzzMaildir(const char* name) {
    std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern + "/";
    service_ = std::make_unique<MaildirMessageService>(root_);
    if (ProvisionClientAccount(*service_) != S_OK) std::abort();
    if (OpenClientStore(*service_, session_, store_) != S_OK) std::abort();
  }
  ~FuzzMaildir() {
    store_.reset();
    session_.reset();
    service_.reset();
    std::filesystem::remove_all(root_);
  }
  FuzzMaildir(const FuzzMaildir&) = delete;
  FuzzMaildir& operator=(const FuzzMaildir&) = delete;

  std::string MailRoot() const { return root_; }
  IMessageService& service() { return *service_; }
  IMsgStore& store() { return *store_; }

  // The entry IDs of the messages in the folder of role `tag`.
  std::vector<EntryId> Messages(PropTag tag) {
    std::vector<EntryId> ids;
    std::unique_ptr<IMapiFolder> folder;
    std::unique_ptr<ITable> table;
    if (OpenStoreFolder(*store_, tag, folder) != S_OK || folder->GetContentsTable(table) != S_OK ||
        table->SetColumns({PR_ENTRYID}) != S_OK) {
      return ids;
    }
    std::vector<PropRow> rows;
    while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
      if (rows[0][0].Holds(PR_ENTRYID)) ids.push_back(rows[0][0].AsBinary());
    }
    return ids;
  }

  // Deletes every message of the folder of role `tag`, so that the next
  // input starts from an empty folder.
  void Empty(PropTag tag) {
    const std::vector<EntryId> ids = Messages(tag);
    std::unique_ptr<IMapiFolder> folder;
    if (ids.empty() || OpenStoreFolder(*store_, tag, folder) != S_OK) return;
    if (folder->DeleteMessages(ids) != S_OK) std::abort();  // the next input would see them
  }

 private:
  std::string root_;
  std::unique_ptr<MaildirMessageService> service_;
  std::unique_ptr<IMsgSession> session_;
  std::unique_ptr<IMsgStore> store_;
};

}  // namespace orv::fuzz
