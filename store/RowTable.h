// An ITable whose rows are produced when they are read, so a table over a
// large folder costs nothing until its rows are asked for.
#pragma once

#include <functional>
#include <vector>

#include "store/ITable.h"

namespace orv {

class RowTable final : public ITable {
 public:
  // Fills `row` with one value per column. MAPI_E_NOT_FOUND leaves the row
  // out (its object has gone); any other failure ends QueryRows with it.
  using RowSource = std::function<Result(const std::vector<PropTag>& columns, PropRow& row)>;

  RowTable(std::vector<PropTag> defaultColumns, std::vector<RowSource> rows)
      : columns_(std::move(defaultColumns)), rows_(std::move(rows)) {}

  Result SetColumns(std::vector<PropTag> columns) override;
  Result QueryRows(int maxRows, std::vector<PropRow>& rows) override;

 private:
  std::vector<PropTag> columns_;
  std::vector<RowSource> rows_;
  std::size_t next_ = 0;
};

}  // namespace orv
