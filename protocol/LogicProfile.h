// The profile report, which doubles as the check for a new client version:
// asks the main window about an announced version and opens its download
// address in the browser when the user accepts.
#pragma once

#include <string>

#include "events/Events.h"
#include "events/ILogic.h"
#include "events/LogicContext.h"

namespace orv {

class LogicProfile final : public ILogic {
 public:
  LogicProfile(EventProfile& event, const LogicContext& context);
  LogicProfile(const LogicProfile&) = delete;
  LogicProfile& operator=(const LogicProfile&) = delete;

  void OnTransportError(Result code) override;
  Result BuildRequest(Request& request) override;
  // Blocks in the synchronous questions to the main window until the user
  // has answered. Without a connecter nothing is asked and nothing opened.
  Result HandleResponse(Response& response) override;

 private:
  Result Handle(const Response& response);
  void NoNewVersion();
  void MandatoryUpgrade(const std::string& url);
  void OptionalUpgrade(const std::string& url);
  // Sends the question with a flag preset to 1; true when it is still 1.
  bool AskMainWindow(std::uint32_t message);
  void OpenDownload(const std::string& url);

  EventProfile& event_;
  LogicContext context_;
};

}  // namespace orv
