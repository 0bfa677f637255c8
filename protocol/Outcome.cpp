#include "protocol/Outcome.h"

#include "base/Log.h"
#include "events/Report.h"

namespace orv {

void LogOutcome(const OutcomeTexts& texts, Result code) {
  if (code == S_OK) {
    if (texts.success != nullptr) logText(texts.success);
    return;
  }
  if (texts.failure == nullptr) return;
  if (texts.failureWithCode) {
    // For code 403 the entry is the failure text followed by 403.
    logNumber(texts.failure, code);
  } else {
    logText(texts.failure);
  }
}

Result FailWith(const IEvent& event, const OutcomeTexts& texts, Result code) {
  LogOutcome(texts, code);
  ReportResult(event, code);
  return code;
}

Result SucceedWith(const IEvent& event, const OutcomeTexts& texts, Result saved) {
  LogOutcome(texts, S_OK);
  ReportResult(event, saved);
  return saved;
}

void ReportBuildFailure(const IEvent& event, Result code) { ReportResult(event, code); }

}  // namespace orv
