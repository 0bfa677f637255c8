#include "mailstore/DownloadRequests.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "base/Log.h"
#include "events/Events.h"
#include "mailstore/MailProps.h"

namespace orv {
namespace {

constexpr std::int64_t kTicksPerMinute = 600'000'000;
constexpr std::array<std::int64_t, 6> kRetryMinutes = {1, 2, 5, 10, 30, 60};

std::optional<FileTime> RetryAt(IMapiProp& object) {
  std::vector<PropValue> values;
  if (object.GetProps({PROP_FETCH_RETRY_AT}, values) != S_OK ||
      !values[0].Holds(PROP_FETCH_RETRY_AT)) {
    return std::nullopt;
  }
  return values[0].AsTime();
}

}  // namespace

Result PostBodyFetch(IMessage& message, const EntryId& id, IEventReporter& reporter) {
  std::string body;
  Result result = ReadStream(message, PR_BODY, body);
  if (result != S_OK) return result;
  const std::optional<std::int32_t> mailId = ReadLong(message, PROP_SERVICE_MAIL_ID);
  const std::optional<std::int32_t> full = ReadLong(message, PROP_BODY_FULL_LENGTH);
  if (!mailId || !full ||
      static_cast<std::int64_t>(*full) <= static_cast<std::int64_t>(body.size())) {
    logText("The rest of a mail was asked for, but the service cannot send more of it");
    return S_OK;
  }
  const auto position = static_cast<std::uint32_t>(body.size());
  result = reporter.PostEvent(
      std::make_unique<EventFetchEmailBody>(std::to_string(*mailId), EntryIdToText(id), position,
                                            static_cast<std::uint32_t>(*full) - position));
  std::vector<std::int32_t> numbers;
  if (result == S_OK) result = AttachmentNumbers(message, numbers);
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    if (result == S_OK) result = message.OpenAttach(number, attach);
    if (result == S_OK) {
      result = ChangeBits(*attach, PROP_ATTACH_STATUS, 0, ATTACH_STATUS_DOWNLOAD_WANTED);
    }
  }
  return result;
}

Result PostAttachmentFetch(IMessage& message, IAttach& attach, std::int32_t order,
                           const EntryId& id, bool progress, IEventReporter& reporter) {
  const std::optional<std::int32_t> mailId = ReadLong(message, PROP_SERVICE_MAIL_ID);
  if (!mailId) return S_OK;
  std::uint64_t held = 0;
  const Result result = StreamSize(attach, PR_ATTACH_DATA_BIN, held);
  if (result != S_OK) return result;
  const std::int64_t full = std::max(ReadLong(attach, PR_ATTACH_SIZE).value_or(0), 0);
  if (static_cast<std::int64_t>(held) >= full) return S_OK;
  const auto position = static_cast<std::uint32_t>(held);
  const std::uint32_t length =
      std::min<std::uint32_t>(kAttachmentPieceBytes, static_cast<std::uint32_t>(full) - position);
  return reporter.PostEvent(std::make_unique<EventFetchEmailAttach>(
      std::to_string(*mailId), EntryIdToText(id), order, position, length,
      progress ? static_cast<std::uint32_t>(full) : 0));
}

bool WaitsForRetry(IMapiProp& object, FileTime now) {
  const std::optional<FileTime> at = RetryAt(object);
  return at && *at > now;
}

std::vector<PropValue> UnfinishedDownloadValues(IMapiProp& object, FileTime now) {
  const std::int32_t failures = std::max(ReadLong(object, PROP_FETCH_FAILURES).value_or(0), 0) + 1;
  const std::size_t step = std::min(static_cast<std::size_t>(failures), kRetryMinutes.size()) - 1;
  const FileTime retry = now + static_cast<FileTime>(kRetryMinutes[step] * kTicksPerMinute);
  return {PropValue::Long(PROP_FETCH_FAILURES, failures),
          PropValue::Time(PROP_FETCH_RETRY_AT, retry)};
}

std::vector<PropValue> ForgottenFailureValues(IMapiProp& object) {
  if (ReadLong(object, PROP_FETCH_FAILURES).value_or(0) == 0) return {};
  return {PropValue::Long(PROP_FETCH_FAILURES, 0), PropValue::Time(PROP_FETCH_RETRY_AT, 0)};
}

}  // namespace orv
