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
  // A mail in progress that local.xml could not take (the failed save is
  // logged) is still fetched: the record holds it for this run.
  static_cast<void>(
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
        s->mailInProgress = event_.identity;
        s.Save({SettingsFile::kLocal});
      }));
  return S_OK;
}

Result LogicFetchNewEmail::Handle(const Response& response) {
  if (response.result != S_OK) return S_OK;
  IncomingMail mail;
  Result written = context_.incomingMail != nullptr ? ReadIncomingMail(response, mail) : E_FAIL;
  if (written == S_OK) written = context_.incomingMail->WriteNewMail(mail, event_.rss);
  if (written != S_OK) {
    logNumber("A new mail could not be stored; it is fetched again after the next login: ",
              written);
    return S_OK;
  }
  return ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
    s->mailInProgress.clear();
    if (!event_.rss) ++s->statistics.mailIn;
    s.Save({SettingsFile::kLocal});
  });
}

}  // namespace orv
