#include <string>

#include "base/Log.h"
#include "config/SettingsChange.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"

namespace orv {
namespace {

constexpr char kBodyFirstBytes[] = "10240";

void AppendPart(tinyxml2::XMLElement* identity, const char* value) {
  AppendElement(identity, "part")->SetAttribute("value", value);
}

}  // namespace

void LogicFetchNewEmail::OnTransportError(Result) {}

Result LogicFetchNewEmail::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, kCatMail, kOpFetch);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* identity = AppendElement(type, "identity");
  identity->SetAttribute("value", event_.identity.c_str());
  const std::int32_t download = context_.settings.Lock()->sync.download;
  switch (download) {
    case 1:
      AppendPart(identity, "Head");
      break;
    case 2: {
      AppendPart(identity, "Head");
      tinyxml2::XMLElement* body = AppendElement(identity, "part");
      body->SetAttribute("value", "Body");
      body->SetAttribute("position", "0");
      body->SetAttribute("length", kBodyFirstBytes);
      break;
    }
    case 3:
      AppendPart(identity, "Head");
      AppendPart(identity, "Body");
      break;
    default:
      break;
  }
  // Once asked for, the mail is no longer listed by the service: it is
  // asked for only when the waiting list on disk holds it, with where it
  // goes, until it is stored. A mail already waiting keeps its back-off.
  // One the list cannot take (a full disk; logged by file name) stays with
  // the service for a later list.
  bool added = false;
  const Result waiting =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
        if (s->FindWaitingMail(event_.identity) != nullptr) return;
        s->KeepWaitingMail({event_.identity, event_.rss});
        added = true;
        s.Save({SettingsFile::kWaitList});
      });
  if (waiting != S_OK && added) {
    static_cast<void>(context_.settings.Lock()->RemoveWaitingMail(event_.identity));
    return waiting;
  }
  // The mail in progress is kept in the record, and local.xml holds it
  // whenever it is written; it is not saved for this alone: the waiting
  // list on disk already makes the next start ask for the mail again, and
  // the store's index, which records the mail's service number in the same
  // transaction as the mail, makes a second answer a mail it holds.
  context_.settings.Lock()->mailInProgress = event_.identity;
  return S_OK;
}

// The mail waits with the store's code until a later login or keep-alive
// fetches it again.
void LogicFetchNewEmail::KeepWaiting(Result refused) {
  std::size_t waiting = 0;
  // A list that could not be written (logged by file name) still holds the
  // mail for this run.
  static_cast<void>(
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
        const WaitingMail* known = s->FindWaitingMail(event_.identity);
        WaitingMail mail = known != nullptr ? *known : WaitingMail{event_.identity, event_.rss};
        mail.code = refused;
        s->KeepWaitingMail(std::move(mail));
        waiting = s->waitingMail.size();
        s.Save({SettingsFile::kWaitList});
      }));
  logNumber("A new mail could not be stored and waits to be fetched again (" +
                std::to_string(waiting) + " waiting): ",
            refused);
}

Result LogicFetchNewEmail::Handle(const Response& response) {
  if (response.result != S_OK) return S_OK;
  IncomingMail mail;
  const ServiceExtensions offered = context_.settings.Lock()->serviceExtensions;
  Result written =
      context_.incomingMail != nullptr ? ReadIncomingMail(response, offered, mail) : E_FAIL;
  if (written == S_OK) written = context_.incomingMail->WriteNewMail(mail, event_.rss);
  if (written != S_OK) {
    KeepWaiting(written);
    return S_OK;
  }
  return ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
    s->mailInProgress.clear();
    if (!event_.rss) ++s->statistics.mailIn;
    if (s->RemoveWaitingMail(event_.identity)) s.Save({SettingsFile::kWaitList});
  });
}

}  // namespace orv
