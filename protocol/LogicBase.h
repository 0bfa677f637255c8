// The skeleton every operation shares. It borrows its event and the
// factory's context; reports a transport failure and a request that cannot
// be built to the waiting screen; and turns memory exhaustion into
// E_OUTOFMEMORY, so that nothing throws into the engine. An operation
// writes its request in Build and acts on the answer in Handle.
#pragma once

#include <initializer_list>

#include "config/SettingsChange.h"
#include "events/ILogic.h"
#include "events/Report.h"
#include "protocol/LogicContext.h"
#include "protocol/Outcome.h"

namespace orv {

template <class Event>
class LogicBase : public ILogic {
 public:
  LogicBase(Event& event, const LogicContext& context) : event_(event), context_(context) {}
  LogicBase(const LogicBase&) = delete;
  LogicBase& operator=(const LogicBase&) = delete;

  // Reports the code to the event's screen.
  void OnTransportError(Result code) override { ReportResult(event_, code); }
  Result BuildRequest(Request& request) final {
    return BuildOrReport(event_, [&] { return Build(request); });
  }
  Result HandleResponse(Response& response) final {
    return GuardMemory([&] { return Handle(response); });
  }

 protected:
  // Writes the request; 0 sends it, anything else abandons the operation.
  virtual Result Build(Request& request) = 0;
  // Acts on the answer; returns the result code it acted on.
  virtual Result Handle(const Response& response) = 0;

  // The standard outcome of an answer. A failure is logged and reported to
  // the screen. On success the success entry is written, `change` runs on
  // the settings record under its lock, `files` are written once it is
  // released, and the save's result (0 when they are on disk) is reported
  // and returned.
  template <class Change>
  Result Conclude(const Response& response, const OutcomeTexts& texts,
                  std::initializer_list<SettingsFile> files, Change&& change) {
    if (response.result != S_OK) return FailWith(event_, texts, response.result);
    LogOutcome(texts, S_OK);
    const Result saved =
        ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& edit) {
          change(*edit);
          edit.Save(files);
        });
    ReportResult(event_, saved);
    return saved;
  }

  Event& event_;
  LogicContext context_;
};

}  // namespace orv
