// The data of the in-memory message service, shared by its sessions and
// objects under one lock. Private to the Memory* files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/EntryId.h"
#include "store/NotificationHub.h"
#include "store/Recipient.h"

namespace orv::memory {

using PropMap = std::map<PropTag, PropValue>;

struct AttachmentData {
  PropMap props;
};

struct MessageData {
  EntryId folder;
  PropMap props;
  std::vector<Recipient> recipients;
  std::vector<AttachmentData> attachments;
};

struct FolderData {
  EntryId parent;  // empty for the store's top folders
  std::string name;
};

struct StoreData {
  std::uint32_t tag = 0;
  EntryId id;
  std::optional<std::string> displayName;
  std::map<PropTag, EntryId> roles;  // folder entry ID by store property
  std::map<EntryId, FolderData> folders;
  std::map<EntryId, MessageData> messages;
  std::vector<EntryId> messageOrder;  // order of creation and arrival
  NotificationHub hub;
};

struct State {
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<StoreData>> stores;
  std::uint64_t nextIdentity = 1;
  Result logonResult = S_OK;

  EntryId NewId(const StoreData& store, std::uint32_t objectType) {
    return MakeEntryId({objectType, store.tag, nextIdentity++});
  }
};

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace orv::memory
