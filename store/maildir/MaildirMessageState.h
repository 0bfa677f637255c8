// What an open Maildir message holds: its place, the content read from its
// file, and the changes not yet written. Shared by the message object and
// its attachment objects; the last of them to be released saves what is
// left. Used with the core's mutex held. Private to the Maildir* files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/maildir/MaildirCore.h"
#include "store/maildir/MimeMessage.h"

namespace orv {

struct MaildirMessageState {
  struct Attachment {
    MimeAttachment info;
    bool added = false;         // not in the file yet
    std::optional<Bytes> data;  // new data: an added attachment, or a complete one replaced
    bool completed = false;     // pending in the file; its part file now holds all the data
  };

  MaildirMessageState(std::shared_ptr<MaildirCore> core, std::uint64_t identity)
      : core(std::move(core)), identity(identity) {}
  ~MaildirMessageState();
  MaildirMessageState(const MaildirMessageState&) = delete;
  MaildirMessageState& operator=(const MaildirMessageState&) = delete;

  // Reads the message file (once). MAPI_E_NOT_FOUND when the message is gone.
  Result Load();
  std::string Folder();
  std::string Flags();
  [[nodiscard]] Result ReadStored(StoredProps& props);
  bool Dirty() const { return isNew || !changed.empty(); }

  PropValue MessageValue(PropTag tag, const StoredProps& stored);
  PropValue AttachmentValue(std::int32_t number, PropTag tag, const StoredProps& stored);
  // Properties kept in the message file (changed in memory until saved).
  static bool IsFileProperty(PropTag tag);
  // Takes one value of a message property: into the content, the index, or
  // the file name's `flags` (applied by the caller).
  Result ApplyMessageValue(const PropValue& value, const StoredProps& stored, std::string& flags);
  // Writes index properties (pending ones until a new message is saved).
  Result Store(std::int32_t attachment, const PropValue& value);
  // Makes `change` to the flags the file has when it is renamed.
  Result ChangeFlags(const MaildirFlagChange& change);
  std::int64_t AnnouncedSize(std::int32_t number, const StoredProps& stored);
  // The data of attachment `number` as it stands (the part file for a
  // pending one); MAPI_E_NOT_FOUND when it has none.
  Result AttachmentBytes(std::int32_t number, Bytes& data);
  // After the data of pending attachment `number` was committed to its part
  // file (now `size` bytes long).
  void PartCommitted(std::int32_t number, std::uint64_t size);

  Result Save();

  std::shared_ptr<MaildirCore> core;
  std::uint64_t identity;
  bool isNew = false;
  std::string newFolder;
  std::string newUnique;
  std::string newFlags;
  bool loaded = false;
  std::unique_ptr<MimeMessage> mime;
  MimeContent content;
  std::vector<Attachment> attachments;
  std::set<PropTag> changed;  // file properties changed since the last save
  StoredProps pendingProps;

 private:
  Result SaveNew();
  Result SaveExisting();
  Result ApplyContent(MimeMessage& target, const StoredProps& stored);
  Result WriteAddedParts(const StoredProps& stored);
  void Saved();
};

}  // namespace orv
