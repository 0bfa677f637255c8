// The mail the service holds for its users, in DATA/service.db: each mail
// with the next identity number of its user, its head (texts as the client
// reads them, UTF-8), the original headers that threads and replies need,
// its body (UTF-8 bytes) and its attachments with their types. A mail is
// listed until a fetch of its head has been answered; it can be fetched by
// its identity for as long as the service keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct MailAttachment {
  std::int32_t order = 0;  // 2, 3, ... in the mail
  std::string fileName;
  std::string summary;
  std::string data;  // filled only where the call says so
  std::int64_t length = 0;
  std::string contentType;  // "type/subtype"; empty when not known
};

// The headers of the original message that threads and replies need, as
// it carried them (cleaned header texts); each empty when it had none.
struct MailHeaders {
  std::string messageId;  // "<...>"
  std::string inReplyTo, references, replyTo, listId, listPost;
};

struct Mail {
  std::int64_t identity = 0;
  bool rss = false;
  std::string time;  // "Wed, 1 Oct 2008 11:04:05 +0800"
  std::string subject;
  std::string from, to, cc, bcc;  // address lists; empty when there are none
  MailHeaders headers;
  std::string body;  // filled only where the call says so
  std::int64_t bodyLength = 0;
  std::vector<MailAttachment> attachments;
};

struct ListedMail {
  std::int64_t identity = 0;
  bool rss = false;
};

class MailStore {
 public:
  explicit MailStore(Database& db) : db_(db) {}
  MailStore(const MailStore&) = delete;
  MailStore& operator=(const MailStore&) = delete;

  // Stores `mail` (its body and attachment data) for `user` under the user's
  // next identity, which `mail.identity` receives; the attachments are
  // numbered 2, 3, ... in order. One transaction: the mail is stored whole
  // or not at all.
  Result Add(const std::string& user, Mail& mail);
  // Add for a mail handed over by a mail server, which deletes its copy on
  // success and hands it over again after a failure: when `user` was given
  // a mail under `key` (its Message-ID, or a digest) within `windowMs`,
  // `repeated` is set, `mail.identity` is that mail's and nothing is
  // stored; otherwise the mail and its key are stored in one transaction
  // that is on disk (synchronous=FULL) before this returns.
  Result Deliver(const std::string& user, Mail& mail, const std::string& key, std::int64_t windowMs,
                 bool& repeated);
  // The user's listed mail, oldest first.
  Result Listed(const std::string& user, std::vector<ListedMail>& mails);
  // The head of mail `identity` (its headers and attachment types
  // included): everything but the body and the attachment data. MAPI_E_NOT_FOUND when the user has
  // no such mail.
  Result Head(const std::string& user, std::int64_t identity, Mail& mail);
  // `length` bytes of the body from `position` (fewer at its end).
  Result BodyRange(const std::string& user, std::int64_t identity, std::int64_t position,
                   std::int64_t length, std::string& bytes);
  // `length` bytes of attachment `order` from `position`; MAPI_E_NOT_FOUND
  // when there is no such attachment.
  Result AttachmentRange(const std::string& user, std::int64_t identity, std::int32_t order,
                         std::int64_t position, std::int64_t length, std::string& bytes);
  // The mail is no longer listed.
  Result Unlist(const std::string& user, std::int64_t identity);

 private:
  Database& db_;
};

}  // namespace orv::service
