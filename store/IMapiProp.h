// An object with properties that can be read, written and opened as streams:
// a message or an attachment.
#pragma once

#include <memory>
#include <vector>

#include "platform/ResultCodes.h"
#include "store/IPropertyStream.h"
#include "store/PropValue.h"

namespace orv {

class IMapiProp {
 public:
  virtual ~IMapiProp() = default;
  // One value per tag, in order; a missing property gives an error value
  // and the result MAPI_W_ERRORS_RETURNED (the other values are still set).
  virtual Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) = 0;
  // Sets the values in order; each value's kind must fit its tag. Takes
  // effect without a separate save where the store keeps the property
  // outside the message file; see IMessage::SaveChanges for the rest.
  virtual Result SetProps(const std::vector<PropValue>& values) = 0;
  virtual Result OpenProperty(PropTag tag, StreamAccess access,
                              std::unique_ptr<IPropertyStream>& stream) = 0;
};

}  // namespace orv
