// The error report (type "ErrorReport", operation Create): the client's
// log file as binary part `index` and the user's description, kept whole.
// A report over the size limits is refused with 409, never shortened.
#pragma once

#include <cstddef>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

constexpr std::size_t kMaxReportLogBytes = 1024 * 1024;
constexpr std::size_t kMaxReportDescribeBytes = 4096;

Result HandleErrorReport(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
