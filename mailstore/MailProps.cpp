#include "mailstore/MailProps.h"

#include "mailstore/ClientStore.h"

namespace orv {

namespace {

// The value of `tag`, when the object has it.
std::optional<PropValue> ReadOne(IMapiProp& object, PropTag tag) {
  std::vector<PropValue> values;
  // A property that cannot be read comes back as an error value, which
  // Holds tells apart; the call's own result adds nothing to that.
  static_cast<void>(object.GetProps({tag}, values));
  if (values.size() != 1 || !values[0].Holds(tag)) return std::nullopt;
  return values[0];
}

}  // namespace

std::optional<std::int32_t> ReadLong(IMapiProp& object, PropTag tag) {
  const std::optional<PropValue> value = ReadOne(object, tag);
  return value ? std::optional<std::int32_t>(value->AsLong()) : std::nullopt;
}

std::optional<Bytes> ReadBinary(IMapiProp& object, PropTag tag) {
  const std::optional<PropValue> value = ReadOne(object, tag);
  return value ? std::optional<Bytes>(value->AsBinary()) : std::nullopt;
}

std::optional<std::string> ReadText(IMapiProp& object, PropTag tag) {
  const std::optional<PropValue> value = ReadOne(object, tag);
  return value ? std::optional<std::string>(value->AsText()) : std::nullopt;
}

std::optional<FileTime> ReadTime(IMapiProp& object, PropTag tag) {
  const std::optional<PropValue> value = ReadOne(object, tag);
  return value ? std::optional<FileTime>(value->AsTime()) : std::nullopt;
}

Result ReadStream(IMapiProp& object, PropTag tag, std::string& data) {
  data.clear();
  std::unique_ptr<IPropertyStream> stream;
  const Result opened = object.OpenProperty(tag, StreamAccess::kRead, stream);
  // The caller cannot tell a missing property from an empty one. After a failed read, `data` keeps
  // the pieces read so far.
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
  // A short write becomes a failure here, so that an incomplete value is not committed.
  if (result == S_OK && written != data.size()) result = E_FAIL;
  return result == S_OK ? stream->Commit() : result;
}

Result StreamSize(IMapiProp& object, PropTag tag, std::uint64_t& size) {
  size = 0;
  std::unique_ptr<IPropertyStream> stream;
  const Result opened = object.OpenProperty(tag, StreamAccess::kRead, stream);
  if (opened == MAPI_E_NOT_FOUND) return S_OK;
  if (opened != S_OK) return opened;
  // The position of the stream's end is the size, so no data has to be read.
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
    // A missing order compares unequal to any number, and an attachment that cannot be opened is
    // passed over. Of two with the same order the first in the table wins.
    if (ReadLong(*opened, PROP_ATTACH_ORDER) == order) {
      attach = std::move(opened);
      return S_OK;
    }
  }
  return MAPI_E_NOT_FOUND;
}

Result ChangeBits(IMapiProp& object, PropTag tag, std::int32_t set, std::int32_t clear) {
  const std::optional<std::int32_t> before = ReadLong(object, tag);
  // A bit in both masks ends up cleared. With 5 stored, `set` 2 and `clear` 4 give 7, then 3.
  const std::int32_t after = (before.value_or(0) | set) & ~clear;
  // A missing property is unequal even to 0, so it is then created with the value 0.
  if (before == after) return S_OK;
  return object.SetProps({PropValue::Long(tag, after)});
}

Result RoleFolderId(IMsgStore& store, PropTag role, EntryId& id) {
  std::vector<PropValue> values;
  (void)store.GetProps({role}, values);  // a failure leaves no value, checked below
  if (values.size() != 1 || !values[0].Holds(role)) return MAPI_E_NOT_FOUND;
  id = values[0].AsBinary();
  return S_OK;
}

Result MoveMessageToRole(IMsgStore& store, IMessage& message, const EntryId& id, PropTag role) {
  const std::optional<Bytes> parentId = ReadBinary(message, PR_PARENT_ENTRYID);
  if (!parentId) return MAPI_E_NOT_FOUND;
  std::unique_ptr<IMapiFolder> parent;
  std::unique_ptr<IMapiFolder> target;
  Result result = store.OpenFolder(*parentId, parent);
  if (result == S_OK) result = OpenStoreFolder(store, role, target);
  if (result != S_OK) return result;
  // Read before the next call overwrites them; this is the only copy of the mail's own flags.
  const std::optional<std::int32_t> flags = ReadLong(message, PR_MESSAGE_FLAGS);
  result = message.SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME)});
  if (result == S_OK) result = parent->MoveMessages({id}, *target);
  if (!flags || *flags == MSGFLAG_FROMME) return result;
  // Written back also when the move failed: the mail stays what it was.
  std::unique_ptr<IMessage> moved;
  const Result reopened = store.OpenMessage(id, moved);
  const Result restored =
      reopened == S_OK ? moved->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, *flags)}) : reopened;
  // A failed move is reported ahead of a failed restoring of the flags.
  return result != S_OK ? result : restored;
}

Result HasAcceptableRecipients(IMessage& message, bool& acceptable) {
  acceptable = false;
  std::unique_ptr<ITable> table;
  Result result = message.GetRecipientTable(table);
  if (result == S_OK) result = table->SetColumns({PR_RECIPIENT_TYPE, PR_EMAIL_ADDRESS});
  while (result == S_OK && !acceptable) {
    std::vector<PropRow> rows;
    result = table->QueryRows(1, rows);
    if (result != S_OK || rows.empty()) break;
    const PropRow& row = rows[0];
    if (row.size() != 2 || !row[0].Holds(PR_RECIPIENT_TYPE) || row[0].AsLong() != MAPI_TO ||
        !row[1].Holds(PR_EMAIL_ADDRESS)) {
      continue;
    }
    const std::string& address = row[1].AsText();
    // Searching from index 1 accepts "a@b" and refuses "@b"; what follows the "@" is not checked.
    acceptable = address.size() > 1 && address.find('@', 1) != std::string::npos;
  }
  return result;
}

}  // namespace orv
