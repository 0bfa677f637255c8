// The log entry and the screen report with which an operation ends.
#pragma once

#include <new>

#include "events/IEvent.h"
#include "platform/ResultCodes.h"

namespace orv {

// An operation's log texts. A null text writes no entry; a failure entry
// ends with the decimal code unless `failureWithCode` is false.
struct OutcomeTexts {
  const char* success;
  const char* failure;
  bool failureWithCode = true;
};

// Writes the success entry for code 0, else the failure entry.
void LogOutcome(const OutcomeTexts& texts, Result code);

// The standard failure outcome: the failure entry, the code reported to the
// waiting screen; returns the code.
Result FailWith(const IEvent& event, const OutcomeTexts& texts, Result code);

// The standard success outcome: the success entry; `saved`, the result of
// saving the settings files the answer changed (0 when they are on disk or
// there were none), reported to the waiting screen and returned.
Result SucceedWith(const IEvent& event, const OutcomeTexts& texts, Result saved = S_OK);

// Reports a request that could not be built with its code.
void ReportBuildFailure(const IEvent& event, Result code);

// Runs `step`, turning memory exhaustion into E_OUTOFMEMORY so that nothing
// throws into the engine.
template <class Step>
Result GuardMemory(Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Runs a BuildRequest step under GuardMemory. A request that cannot be
// built is reported to the waiting screen, which would otherwise wait for
// a result that never comes.
template <class Step>
Result BuildOrReport(const IEvent& event, Step&& step) {
  const Result code = GuardMemory(step);
  if (code != S_OK) ReportBuildFailure(event, code);
  return code;
}

}  // namespace orv
