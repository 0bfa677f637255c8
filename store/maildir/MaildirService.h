// The Maildir message service: one Maildir++ tree per store below a mail
// directory, with an SQLite index beside each tree:
//
//   MAILDIR/墨隼/           the client's store: the root is the Inbox,
//           .Drafts/ .Outbox/ .Sent/ .Trash/   the other standard folders,
//           .RSS/ ...        and subfolders of the Inbox
//   MAILDIR/墨隼.db         the index and the client's own properties
//   MAILDIR/墨隼.parts/     attachment data that is still arriving
//
// A store's display name is its directory name. Sessions of one service
// share one state per store, so every session sees the others' changes and
// notifications at once; other programs' changes arrive through inotify.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "store/IMessageService.h"

namespace orv {

class MaildirCore;

class MaildirMessageService final : public IMessageService {
 public:
  // `mailRoot` is the mail directory, ending in "/".
  explicit MaildirMessageService(std::string mailRoot);
  ~MaildirMessageService() override;
  MaildirMessageService(const MaildirMessageService&) = delete;
  MaildirMessageService& operator=(const MaildirMessageService&) = delete;

  Result Logon(std::unique_ptr<IMsgSession>& session) override;
  // Creates the mail directory, the store's tree and index as needed.
  Result ProvisionStore(const std::string& displayName) override;

  // Places one RFC 5322 message into folder `folderDir` (".Outbox", ...) of
  // a store without opening the store (for programs that hand mail to the
  // client, which finds it through inotify). MAPI_E_NOT_FOUND when the store
  // or the folder does not exist. On success the message is on disk for good.
  static Result DeliverMessage(const std::string& mailRoot, const std::string& displayName,
                               const std::string& folderDir, std::string_view bytes);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace orv
