/*
 * Takes one error report from a client, checks it and stores it. The attributes and the part they
 * name are checked first, then the size limits, then what the user has sent over the last day. The
 * log is read into the report only when all of these pass, so a refused report never costs that
 * read.
 */
#include "service/families/ReportFamily.h"

#include <string>

#include "base/XmlElements.h"
#include "service/base/ServiceCodes.h"
#include "service/base/ServiceTime.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Payload.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxFilenameBytes = 1024;

}  // namespace

Result HandleErrorReport(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const tinyxml2::XMLElement* element = call.payload->FirstChildElement("errorreport");
  std::int64_t index = 0;
  std::int64_t length = 0;
  if (element == nullptr ||
      ReadNumberAttribute(element, "index", 1, 65535, index) != AttributeRead::kRead ||
      ReadNumberAttribute(element, "length", 0, INT64_MAX, length) != AttributeRead::kRead) {
    return Breach(context, call, "errorreport with index and length");
  }
  const PartRecord* part = FindPart(call, index);
  // The length the client states must equal the part's own, so an index naming the wrong part or a
  // length that disagrees is caught before anything is stored.
  if (part == nullptr || part->data == nullptr || part->length != length) {
    return Breach(context, call, "the log part that index and length name");
  }
  ErrorReport report;
  report.user = call.user;
  report.filename = AttributeText(element, "filename");
  report.describe = AttributeText(element, "describe");
  // Only kInvalid refuses here, whereas index and length above must both give kRead.
  if (ReadNumberAttribute(element, "errortype", INT32_MIN, INT32_MAX, report.errortype) ==
          AttributeRead::kInvalid ||
      report.filename.size() > kMaxFilenameBytes) {
    return Refuse(context, call, call.user, "errortype or filename not acceptable",
                  kErrorBadRequest);
  }
  if (part->length > kMaxReportLogBytes || report.describe.size() > kMaxReportDescribeBytes) {
    return Refuse(
        context, call, call.user,
        "report of " + std::to_string(part->length) + " log bytes and " +
            std::to_string(report.describe.size()) + " description bytes is over the limits of " +
            std::to_string(kMaxReportLogBytes) + " and " + std::to_string(kMaxReportDescribeBytes),
        kErrorOverLimit);
  }
  report.receivedMs = UtcNowMs();
  std::int64_t count = 0;
  std::int64_t bytes = 0;
  constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
  // The day is the 24 hours before this report, not a calendar day: a report received at 15:00 is
  // weighed with those since 15:00 the day before.
  if (context.store.reports().Usage(call.user, report.receivedMs - kDayMs, count, bytes) != S_OK) {
    return E_FAIL;
  }
  const ServiceOptions& options = context.options;
  // The count leaves out this report, so reaching the limit refuses: with a limit of 10, a count
  // of 9 lets the tenth in and a count of 10 refuses the next. The bytes include this log, and a
  // sum exactly at the limit passes.
  if (static_cast<std::size_t>(count) >= options.maxReportsPerDay ||
      static_cast<std::size_t>(bytes) + part->length > options.maxReportBytesPerDay) {
    return Refuse(
        context, call, call.user,
        "error reports are at the user's quota of " + std::to_string(options.maxReportsPerDay) +
            " reports and " + std::to_string(options.maxReportBytesPerDay) + " log bytes a day (" +
            std::to_string(count) + " reports, " + std::to_string(bytes) + " bytes so far)",
        kErrorOverLimit);
  }
  if (!ReadPart(*part, report.log)) return E_FAIL;
  const Result added = context.store.reports().Add(report);
  if (added != S_OK) return added;
  context.log.Info(CallName(call) + " " + call.user + ": report " + std::to_string(report.id) +
                   " stored (" + std::to_string(report.logBytes) + " log bytes)");
  return S_OK;
}

}  // namespace orv::service
