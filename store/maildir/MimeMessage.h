// One RFC 5322 / MIME message file as the store sees it, read and written
// with GMime 3: the properties kept in the file (subject, sender, time,
// recipients, text body, attachments) and changes to them. Everything else
// in the file (other headers, an HTML alternative, signatures) is kept as it
// is when the message is written back. Texts come out as UTF-8 whatever
// charset the file uses.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "platform/Time.h"
#include "store/PropValue.h"
#include "store/Recipient.h"

namespace orv {

struct MimeAttachment {
  std::string fileName;
  std::string contentType;  // "type/subtype"; empty: guessed from the file name
  std::string description;  // Content-Description: the service's summary
  // The data has not arrived yet: the part is a short text saying so.
  bool pending = false;
  std::int64_t pendingSize = 0;
  std::string note;                   // that text (how to fetch the data); empty: a plain one
  std::optional<std::int32_t> order;  // the service's order number
};

// The headers that threads and replies need, as header texts.
struct MimeThreading {
  std::optional<std::string> inReplyTo, references, replyTo, listId, listPost;
};

struct MimeContent {
  std::string messageId;  // without angle brackets; empty when absent
  // The store's own name of a file whose Message-ID is the mail's
  // original one (see IsOwnFile); empty otherwise.
  std::string storedId;
  MimeThreading threading;
  std::optional<std::string> subject;
  // The sender as "\"NAME\"<ADDRESS>", or the bare address.
  std::optional<std::string> sender;
  std::optional<FileTime> date;
  std::vector<Recipient> recipients;
  std::optional<std::string> body;  // the text/plain body
  // The line that follows the body in the file while it is incomplete
  // (what is missing, how to fetch it); not part of `body`.
  std::optional<std::string> bodyMarker;
  // The HTML the message shows: the text/html alternative, or a text/html
  // part that stands for the body (not an attachment).
  std::optional<std::string> html;
  std::vector<MimeAttachment> attachments;
  // The service's mail identity and announced body length, as this store
  // wrote them into the file (read back only when the index is rebuilt).
  std::optional<std::int32_t> serviceMailId;
  std::optional<std::int32_t> bodyFullLength;
};

// A new attachment's content, or the replacement of a pending one.
struct MimeAttachmentWrite {
  MimeAttachment info;
  Bytes data;            // the data when complete and not in a file
  std::string dataPath;  // or: a file that holds the complete data
};

class MimeMessage {
 public:
  // Parses the message in the open file `fd`; the object keeps its own
  // descriptor and reads the content from it when needed.
  static Result Parse(int fd, std::unique_ptr<MimeMessage>& message);
  // A new message with `messageId` (without angle brackets); a `storedId`
  // that is not empty goes into the file beside it.
  static std::unique_ptr<MimeMessage> Create(const std::string& messageId,
                                             const std::string& storedId = {});
  ~MimeMessage();
  MimeMessage(const MimeMessage&) = delete;
  MimeMessage& operator=(const MimeMessage&) = delete;

  MimeContent ReadContent() const;
  // The decoded data of complete attachment `index`.
  Result AttachmentData(std::size_t index, Bytes& data) const;

  void SetSubject(const std::string& subject);
  void SetSender(const std::string& sender);
  // Writes the time in the zone `biasMinutes` (UTC = local + bias).
  void SetDate(FileTime utc, int biasMinutes);
  void SetRecipients(const std::vector<Recipient>& recipients);
  // Sets the threading headers that `threading` holds (Reply-To as an
  // address list); the others stay as they are.
  void SetThreading(const MimeThreading& threading);
  // Writes the body, followed in the file by `marker` (none when empty).
  void SetBody(const std::string& body, const std::string& marker = {});
  void SetServiceNumbers(std::optional<std::int32_t> serviceMailId,
                         std::optional<std::int32_t> bodyFullLength);
  // Adds an attachment after the others; returns its index.
  std::size_t AddAttachment(const MimeAttachmentWrite& attachment);
  // Replaces attachment `index` (a pending one that has become complete).
  Result ReplaceAttachment(std::size_t index, const MimeAttachmentWrite& attachment);

  // Writes the whole message to `fd`. A parsed message whose body and
  // attachments are unchanged is its file's bytes with only the headers
  // set since written again.
  Result WriteTo(int fd) const;

 private:
  struct Impl;
  explicit MimeMessage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv
