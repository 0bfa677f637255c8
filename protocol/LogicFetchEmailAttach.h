// Fetching an attachment one range of at most 51200 bytes at a time: each
// answer is appended and the next range posted as a new event, until the
// attachment is complete. With a progress total the download shows the
// progress display.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchEmailAttach final : public LogicBase<EventFetchEmailAttach> {
 public:
  using LogicBase::LogicBase;

  // Closes the progress display with the network-error message.
  void OnTransportError(Result code) override;

 private:
  // Opens or refreshes the progress display with the total and the position.
  Result Build(Request& request) override;
  // Appends the piece; complete: the display closes with success. Otherwise
  // the next range (from the bytes held now, priority 5) is posted and the
  // display advanced. A piece that adds nothing (the mail was deleted, the
  // answer carries no data) ends the download with the failure form, its
  // marks left so that the user can ask again. A failure code closes the
  // display.
  Result Handle(const Response& response) override;

  // The event's progress total, kept between the request and the answer.
  std::uint32_t progressTotal_ = 0;
};

}  // namespace orv
