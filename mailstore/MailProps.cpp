#include "mailstore/MailProps.h"

namespace orv {

std::optional<std::int32_t> ReadLong(IMapiProp& object, PropTag tag) {
  std::vector<PropValue> values;
  object.GetProps({tag}, values);
  if (values.size() != 1 || !values[0].Holds(tag)) return std::nullopt;
  return values[0].AsLong();
}

Result ReadStream(IMapiProp& object, PropTag tag, std::string& data) {
  data.clear();
  std::unique_ptr<IPropertyStream> stream;
  const Result opened = object.OpenProperty(tag, StreamAccess::kRead, stream);
  if (opened == MAPI_E_NOT_FOUND) return S_OK;
  if (opened != S_OK) return opened;
  char buffer[4096];
  for (;;) {
    std::size_t read = 0;
    const Result result = stream->Read(buffer, sizeof(buffer), read);
    if (result != S_OK) return result;
    if (read == 0) return S_OK;
    data.append(buffer, read);
  }
}

Result WriteStream(IMapiProp& object, PropTag tag, std::string_view data) {
  std::unique_ptr<IPropertyStream> stream;
  Result result = object.OpenProperty(tag, StreamAccess::kCreateModify, stream);
  std::size_t written = 0;
  if (result == S_OK) result = stream->Write(data.data(), data.size(), written);
  if (result == S_OK && written != data.size()) result = E_FAIL;
  return result == S_OK ? stream->Commit() : result;
}

Result StreamSize(IMapiProp& object, PropTag tag, std::uint64_t& size) {
  size = 0;
  std::unique_ptr<IPropertyStream> stream;
  const Result opened = object.OpenProperty(tag, StreamAccess::kRead, stream);
  if (opened == MAPI_E_NOT_FOUND) return S_OK;
  if (opened != S_OK) return opened;
  return stream->Seek(0, SeekOrigin::kEnd, size);
}

Result AttachmentNumbers(IMessage& message, std::vector<std::int32_t>& numbers) {
  numbers.clear();
  std::unique_ptr<ITable> table;
  Result result = message.GetAttachmentTable(table);
  if (result == S_OK) result = table->SetColumns({PR_ATTACH_NUM});
  while (result == S_OK) {
    std::vector<PropRow> rows;
    result = table->QueryRows(1, rows);
    if (result != S_OK || rows.empty()) break;
    if (!rows[0].empty() && rows[0][0].Holds(PR_ATTACH_NUM)) numbers.push_back(rows[0][0].AsLong());
  }
  return result;
}

Result OpenAttachmentByOrder(IMessage& message, std::int32_t order,
                             std::unique_ptr<IAttach>& attach) {
  std::vector<std::int32_t> numbers;
  const Result result = AttachmentNumbers(message, numbers);
  if (result != S_OK) return result;
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> opened;
    if (message.OpenAttach(number, opened) != S_OK) continue;
    if (ReadLong(*opened, PROP_ATTACH_ORDER) == order) {
      attach = std::move(opened);
      return S_OK;
    }
  }
  return MAPI_E_NOT_FOUND;
}

Result ChangeBits(IMapiProp& object, PropTag tag, std::int32_t set, std::int32_t clear) {
  const std::optional<std::int32_t> before = ReadLong(object, tag);
  const std::int32_t after = (before.value_or(0) | set) & ~clear;
  if (before == after) return S_OK;
  return object.SetProps({PropValue::Long(tag, after)});
}

}  // namespace orv
