/*
 * Serves rows in order from one cursor that outlives the call, running each row's source only when
 * it is reached.
 */
#include "store/RowTable.h"

namespace orv {

Result RowTable::SetColumns(std::vector<PropTag> columns) {
  if (columns.empty()) return E_INVALIDARG;
  columns_ = std::move(columns);
  return S_OK;
}

Result RowTable::QueryRows(int maxRows, std::vector<PropRow>& rows) {
  rows.clear();
  if (maxRows < 1) return E_INVALIDARG;
  while (next_ < rows_.size() && rows.size() < static_cast<std::size_t>(maxRows)) {
    PropRow row;
    const Result result = rows_[next_](columns_, row);
    // The cursor moves before the result is checked, so a failing row isn't retried.
    ++next_;
    if (result == MAPI_E_NOT_FOUND) continue;
    if (result != S_OK) return result;
    rows.push_back(std::move(row));
  }
  return S_OK;
}

}  // namespace orv
