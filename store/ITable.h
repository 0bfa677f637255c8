// A table of rows: stores, a folder's messages or subfolders, a message's
// recipients or attachments. The rows are those present when the table was
// opened; a row whose object has gone since is left out.
#pragma once

#include <vector>

#include "platform/ResultCodes.h"
#include "store/PropValue.h"

namespace orv {

class ITable {
 public:
  virtual ~ITable() = default;
  // Chooses the columns: each row read later holds one value per column, in
  // this order (an error value where the object has no such property).
  virtual Result SetColumns(std::vector<PropTag> columns) = 0;
  // Reads at most `maxRows` next rows into `rows` (replacing its content);
  // no rows at the end of the table.
  virtual Result QueryRows(int maxRows, std::vector<PropRow>& rows) = 0;
};

}  // namespace orv
