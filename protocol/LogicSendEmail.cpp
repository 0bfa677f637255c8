#include <algorithm>
#include <optional>

#include "base/Log.h"
#include "events/Messages.h"
#include "platform/MessageRegistry.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"

namespace orv {

Result LogicSendEmail::BackToDrafts(Result failure) {
  if (context_.outgoingMail != nullptr) {
    // It logs a mail it cannot return; the send's failure is reported either way.
    (void)context_.outgoingMail->ReturnMailToDrafts(event_.entryId);
  }
  return failure;
}

Result LogicSendEmail::ChooseAccount() {
  std::vector<MailAccount> accounts;
  std::optional<MailAccount> defaultAccount;
  bool ask = false;
  {
    auto s = context_.settings.Lock();
    if (!s->loggedIn) return BackToDrafts(E_FAIL);
    accounts = s->accounts;
    if (const MailAccount* found = s->DefaultAccount()) defaultAccount = *found;
    ask = s->sync.chooseAccountWhenSending;
  }
  if (!defaultAccount) {
    logText("A mail cannot be sent: no account is configured");
    MailAccount none;
    if (context_.connecter != nullptr) {
      context_.connecter->SendToMainWindow(UM_CHOOSE_SEND_ACCOUNT,
                                           reinterpret_cast<MessageParam>(&none));
    }
    return BackToDrafts(E_FAIL);
  }
  account_ = *defaultAccount;
  if (accounts.size() >= 2 && ask) {
    const bool noneUsable = std::all_of(accounts.begin(), accounts.end(),
                                        [](const MailAccount& a) { return a.status != 0; });
    if (noneUsable) {
      logText("A mail cannot be sent: no account may send now");
      return BackToDrafts(E_FAIL);
    }
    MailAccount chosen;
    if (context_.connecter != nullptr) {
      context_.connecter->SendToMainWindow(UM_CHOOSE_SEND_ACCOUNT,
                                           reinterpret_cast<MessageParam>(&chosen));
    }
    // The choice screen always fills the record; an empty one means no main
    // window was there to ask, and the default account sends.
    if (!chosen.identity.empty() || !chosen.address.empty()) account_ = chosen;
  }
  if (account_.status != 0) {
    logText("A mail cannot be sent: the sending account may not send now");
    return BackToDrafts(E_FAIL);
  }
  return S_OK;
}

Result LogicSendEmail::Build(Request& request) {
  if (context_.outgoingMail == nullptr) return E_FAIL;
  const Result chosen = ChooseAccount();
  if (chosen != S_OK) return chosen;
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, kCatMail, kOpCreate);
  if (type == nullptr) return BackToDrafts(E_FAIL);
  tinyxml2::XMLElement* email = AppendElement(type, "email");
  OutgoingMail mail;
  Result written = context_.outgoingMail->ReadMailToSend(event_.entryId, mail);
  if (written == S_OK) written = WriteOutgoingMail(email, request.parts, account_, mail);
  // A mail that is gone, elsewhere or already being sent is not this
  // request's to settle; any other failure sends nothing and returns it.
  if (written == MAPI_E_NOT_FOUND) {
    logText("A mail to send was no longer waiting in the Outbox");
    return written;
  }
  if (written != S_OK) {
    logNumber("A mail could not be read for sending and went back to Drafts: ", written);
    return BackToDrafts(written);
  }
  return S_OK;
}

Result LogicSendEmail::Handle(const Response& response) {
  Result result = S_OK;
  if (response.result != S_OK) {
    logText("发送邮件失败");
    result = context_.outgoingMail->ReturnMailToDrafts(event_.entryId);
  } else {
    logText("发邮件成功");
    bool keep = true;
    {
      auto s = context_.settings.Lock();
      keep = s->sync.saveSent;
      ++s->statistics.mailOut;
    }
    result = context_.outgoingMail->MarkMailSent(event_.entryId, account_, keep);
    if (result != S_OK) logNumber("A sent mail could not be marked sent: ", result);
  }
  MessageRegistry& registry = MessageRegistry::Instance();
  registry.PostMessage(registry.FindWindow(kMainWindowClass), UM_MAIL_SENT, response.result, 0);
  return result;
}

void LogicSendEmail::OnTransportError(Result code) {
  logNumber("发送邮件失败", code);
  (void)BackToDrafts(code);  // that is `code`, which the line above logged
}

}  // namespace orv
