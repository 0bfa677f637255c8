// Small helpers on the store's objects that the incoming-mail writer, the
// outgoing-mail reader and the mail listener share: one property read,
// streams read, written and measured, attachments walked and found by their
// order, messages moved between the standard folders, recipients checked.
// They hold no state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/IMessage.h"
#include "store/IMsgStore.h"

namespace orv {

// A 32-bit property, when the object has it.
std::optional<std::int32_t> ReadLong(IMapiProp& object, PropTag tag);

// A binary property (an entry ID), when the object has it.
std::optional<Bytes> ReadBinary(IMapiProp& object, PropTag tag);
// A text property (not a stream), when the object has it.
std::optional<std::string> ReadText(IMapiProp& object, PropTag tag);
// A time property, when the object has it.
std::optional<FileTime> ReadTime(IMapiProp& object, PropTag tag);

// The whole value of a stream property; an empty text when it is missing.
Result ReadStream(IMapiProp& object, PropTag tag, std::string& data);
// Replaces a stream property's value with `data` (creating it) and commits.
Result WriteStream(IMapiProp& object, PropTag tag, std::string_view data);
// The size of a stream property's value; 0 when it is missing.
Result StreamSize(IMapiProp& object, PropTag tag, std::uint64_t& size);

// The attachment numbers of a message, in table order.
Result AttachmentNumbers(IMessage& message, std::vector<std::int32_t>& numbers);
// Opens the first attachment whose PROP_ATTACH_ORDER is `order`;
// MAPI_E_NOT_FOUND when there is none.
Result OpenAttachmentByOrder(IMessage& message, std::int32_t order,
                             std::unique_ptr<IAttach>& attach);

// Sets `set` and clears `clear` in a 32-bit property (missing: 0); writes
// only when the value changes.
Result ChangeBits(IMapiProp& object, PropTag tag, std::int32_t set, std::int32_t clear);

// The entry ID of the store's standard folder named by the store property
// `role`; MAPI_E_NOT_FOUND when the store has none.
Result RoleFolderId(IMsgStore& store, PropTag role, EntryId& id);

// Moves message `id` (opened as `message`) from its folder into the folder
// named by the store property `role`. For the move it carries the flags of
// a sent mail of mine, so that nothing takes it for mail to send on its
// way; it gets its own flags back in the new folder.
Result MoveMessageToRole(IMsgStore& store, IMessage& message, const EntryId& id, PropTag role);

// Whether the message can be sent: at least one TO recipient with an
// address that holds "@" after its first character.
Result HasAcceptableRecipients(IMessage& message, bool& acceptable);

}  // namespace orv
