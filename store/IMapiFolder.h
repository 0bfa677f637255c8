// One folder of a store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "store/EntryId.h"
#include "store/IMessage.h"
#include "store/ITable.h"

namespace orv {

class IMapiFolder {
 public:
  virtual ~IMapiFolder() = default;
  // PR_ENTRYID, PR_PARENT_ENTRYID, PR_DISPLAY_NAME, PR_OBJECT_TYPE.
  virtual Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) = 0;
  // The folder's messages: any message property may be a column.
  virtual Result GetContentsTable(std::unique_ptr<ITable>& table) = 0;
  // The folder's direct subfolders: PR_ENTRYID, PR_DISPLAY_NAME, PR_OBJECT_TYPE.
  virtual Result GetHierarchyTable(std::unique_ptr<ITable>& table) = 0;
  virtual Result CreateMessage(std::unique_ptr<IMessage>& message) = 0;
  // Deletes the listed messages of this folder; MAPI_E_NOT_FOUND when one
  // of them is not here (the others are still deleted).
  virtual Result DeleteMessages(const std::vector<EntryId>& ids) = 0;
  // Moves the listed messages of this folder into `destination`; each
  // keeps its entry ID.
  virtual Result MoveMessages(const std::vector<EntryId>& ids, IMapiFolder& destination) = 0;
  // Opens the subfolder `name`, creating it when it does not exist. Names
  // are checked: E_INVALIDARG for an empty name, one with "/", ".", a
  // control character, or longer than 255 bytes.
  virtual Result CreateFolder(const std::string& name, std::unique_ptr<IMapiFolder>& folder) = 0;
  virtual Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) = 0;
};

}  // namespace orv
