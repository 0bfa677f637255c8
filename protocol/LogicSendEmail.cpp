#include <algorithm>
#include <optional>

#include "base/Log.h"
#include "events/Messages.h"
#include "platform/MessageRegistry.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"
#include "transport/Container.h"

namespace orv {
namespace {

// The largest request a service takes that does not say its own limit.
constexpr std::int64_t kDefaultRequestLimit = 16 * 1024 * 1024;

}  // namespace

Result LogicSendEmail::BackToDrafts(Result failure) {
  if (context_.outgoingMail != nullptr) {
    const Result returned = context_.outgoingMail->ReturnMailToDrafts(event_.entryId);
    if (returned != S_OK) logNumber("A mail not sent stayed where it was: ", returned);
  }
  return Ended(failure);
}

Result LogicSendEmail::Ended(Result result) {
  if (context_.sendQueue != nullptr) context_.sendQueue->SendEnded(event_.entryId);
  return result;
}

Result LogicSendEmail::ChooseAccount() {
  std::vector<MailAccount> accounts;
  std::optional<MailAccount> defaultAccount;
  bool ask = false;
  {
    auto s = context_.settings.Lock();
    // The mail waits in the Outbox; the queue posts it after the login.
    if (!s->loggedIn) return Ended(E_FAIL);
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
  const ServiceExtensions offered = context_.settings.Lock()->serviceExtensions;
  if (written == S_OK) written = WriteOutgoingMail(email, request.parts, account_, mail, offered);
  // A mail that is gone, elsewhere or already being sent is not this
  // request's to settle; any other failure sends nothing and returns it.
  if (written == MAPI_E_NOT_FOUND) {
    logText("A mail to send was no longer waiting in the Outbox");
    return Ended(written);
  }
  if (written != S_OK) {
    logNumber("A mail could not be read for sending and went back to Drafts: ", written);
    return BackToDrafts(written);
  }
  const std::int64_t limit = offered.requestLimit > 0 ? offered.requestLimit : kDefaultRequestLimit;
  const std::int64_t size = plannedRequestSize(request);
  if (size > limit) {
    // It could never be sent as it is: said at once, not tried again.
    const Result given = context_.outgoingMail->GiveUp(
        event_.entryId, "it is larger than the service takes (" + std::to_string(size) +
                            " bytes to send, the limit is " + std::to_string(limit) + " bytes)");
    if (given != S_OK) logNumber("A mail too large to send stayed in the Outbox: ", given);
    return Ended(E_FAIL);
  }
  return S_OK;
}

Result LogicSendEmail::Handle(const Response& response) {
  Result result = S_OK;
  if (response.result == E_WRONG_RESPONSE) {
    // No answer that could be read: the service may have taken the mail,
    // and only the same Message-ID again can tell; it is tried again.
    logNumber("发送邮件失败", response.result);
    result = context_.outgoingMail->RetryLater(event_.entryId, response.result);
  } else if (response.result != S_OK) {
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
  return Ended(result);
}

void LogicSendEmail::OnTransportError(Result code) {
  logNumber("发送邮件失败", code);
  const Result kept = context_.outgoingMail->RetryLater(event_.entryId, code);
  if (kept != S_OK)
    logNumber("A mail whose send failed could not wait for another attempt: ", kept);
  static_cast<void>(Ended(code));  // the failure is the transport's, logged above
}

}  // namespace orv
