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
// Objects are kept by the identity part of their entry IDs (0: none).
using Identity = std::uint64_t;

struct AttachmentData {
  PropMap props;
};

struct MessageData {
  Identity folder = 0;
  PropMap props;
  std::vector<Recipient> recipients;
  std::vector<AttachmentData> attachments;
};

struct FolderData {
  Identity parent = 0;  // 0 for the store's top folders
  std::string name;
};

struct StoreData {
  std::uint32_t tag = 0;
  Identity id = 0;
  std::optional<std::string> displayName;
  std::map<PropTag, Identity> roles;  // folder by store property
  std::map<Identity, FolderData> folders;
  std::map<Identity, MessageData> messages;
  std::vector<Identity> messageOrder;  // order of creation and arrival
  NotificationHub hub;

  EntryId IdOf(std::uint32_t objectType, Identity identity) const {
    return MakeEntryId({objectType, tag, identity});
  }
  // The object `id` names in this store when it has that type, else 0.
  Identity IdentityOf(const EntryId& id, std::uint32_t objectType) const {
    EntryIdParts parts;
    if (!ParseEntryId(id, parts) || parts.objectType != objectType || parts.storeTag != tag) {
      return 0;
    }
    return parts.identity;
  }
};

struct State {
  std::recursive_mutex mutex;
  std::vector<std::shared_ptr<StoreData>> stores;
  Identity nextIdentity = 1;
  Result logonResult = S_OK;
  Result saveResult = S_OK;
};

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace orv::memory
