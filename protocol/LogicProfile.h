// The profile report, which doubles as the check for a new client version:
// asks the main window about an announced version and opens its download
// address in the browser when the user accepts.
#pragma once

#include <cstdint>
#include <string>

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicProfile final : public LogicBase<EventProfile> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Blocks in the synchronous questions to the main window until the user
  // has answered. Without a connecter nothing is asked and nothing opened.
  Result Handle(const Response& response) override;
  void NoNewVersion();
  void MandatoryUpgrade(const std::string& url);
  void OptionalUpgrade(const std::string& url);
  // Sends the question with an unanswered flag; true only when the main
  // window wrote kUpgradeAccepted.
  bool AskMainWindow(std::uint32_t message);
  void OpenDownload(const std::string& url);
};

}  // namespace orv
