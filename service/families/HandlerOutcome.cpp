#include "service/families/HandlerOutcome.h"

#include "service/base/ServiceCodes.h"

namespace orv::service {

std::string CallName(const MxmlCall& call) {
  return call.type.empty() ? call.operation : call.operation + " " + call.type;
}

Result Breach(ServiceContext& context, const MxmlCall& call, std::string_view what) {
  context.log.Fault(call.peer, CallName(call) + ": request without " + std::string(what));
  return kErrorBadRequest;
}

Result Refuse(ServiceContext& context, const MxmlCall& call, std::string_view who,
              std::string_view why, Result code) {
  context.log.Info(CallName(call) + " " + std::string(who) + ": " + std::string(why) + " (" +
                   std::to_string(code) + ")");
  return code;
}

void Announce(ServiceContext& context, const std::string& user, const char* keyword) {
  if (context.store.notices().Notify(user, keyword) != S_OK) {
    context.log.Info(std::string("cannot notify ") + user + " of " + keyword);
  }
}

}  // namespace orv::service
