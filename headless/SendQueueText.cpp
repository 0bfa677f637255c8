/*
 * Builds one line from a snapshot of the send queue: the number of waiting mails, then the reasons
 * with a count above zero, separated by commas.
 */
#include "headless/SendQueueText.h"

#include <vector>

#include "mailstore/SendBackoff.h"

namespace orv {
namespace {

std::string Mails(int count) { return std::to_string(count) + (count == 1 ? " mail" : " mails"); }

}  // namespace

std::string DescribeSendQueue(const SendQueueState& state) {
  if (state.waiting == 0) return "no mail waits in the Outbox";
  std::vector<std::string> reasons;
  if (state.loggedOut > 0) reasons.push_back(std::to_string(state.loggedOut) + " until logged in");
  if (state.backingOff > 0) {
    // Rounds up to whole minutes, so a wait of one millisecond more than a minute reads "2
    // minutes" and a short remaining wait does not read as 0.
    const std::int64_t minutes = (state.nextTryMs + kMinuteMs - 1) / kMinuteMs;
    reasons.push_back(std::to_string(state.backingOff) + " after a failed attempt, the next in " +
                      std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes"));
  }
  if (state.sending > 0) reasons.push_back(std::to_string(state.sending) + " being sent");
  std::string line = Mails(state.waiting) + " in the Outbox: ";
  for (std::size_t i = 0; i < reasons.size(); ++i) line += (i == 0 ? "" : ", ") + reasons[i];
  return line;
}

}  // namespace orv
