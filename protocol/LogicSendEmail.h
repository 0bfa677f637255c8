// Sending a mail the user put into the Outbox: the sending account is
// chosen (the default account, or the user's choice when "select_account"
// is on and there are several), the mail is read into the request, and
// after the answer it is marked sent or returned to Drafts.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicSendEmail final : public LogicBase<EventSendEmail> {
 public:
  using LogicBase::LogicBase;

  // The mail goes back to Drafts; no message to the main window.
  void OnTransportError(Result code) override;

 private:
  // Refused before sending (logged out, no usable account, the mail could
  // not be read): the mail goes back to Drafts and nothing is sent.
  Result Build(Request& request) override;
  // 0: "发邮件成功", the mail is marked sent, the sent counter grows.
  // Otherwise "发送邮件失败" and back to Drafts. Both post UM_MAIL_SENT.
  Result Handle(const Response& response) override;

  // The account chosen for sending, or a failure after which the mail went
  // back to Drafts.
  Result ChooseAccount();
  Result BackToDrafts(Result failure);

  MailAccount account_;  // kept between the request and the answer
};

}  // namespace orv
