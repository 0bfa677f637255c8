// One attachment of a message. Its data is PR_ATTACH_DATA_BIN, read and
// written as a stream.
#pragma once

#include "store/IMapiProp.h"

namespace orv {

class IAttach : public IMapiProp {};

}  // namespace orv
