#include "protocol/MailLogics.h"

namespace orv {

namespace {

std::unique_ptr<ILogic> MakeMailFetch(IEvent& event, const LogicContext& context) {
  const auto* fetch = dynamic_cast<const EventFetchEmail*>(&event);
  if (fetch == nullptr) return nullptr;
  switch (fetch->GetFetchKind()) {
    case kFetchNewMail:
      return MakeLogic<LogicFetchNewEmail, EventFetchNewEmail>(event, context);
    case kFetchBody:
      return MakeLogic<LogicFetchEmailBody, EventFetchEmailBody>(event, context);
    case kFetchAttachment:
      return MakeLogic<LogicFetchEmailAttach, EventFetchEmailAttach>(event, context);
    default:
      return nullptr;
  }
}

constexpr LogicEntry kMailLogics[] = {
    {kCatMail, kOpList, &MakeLogic<LogicListEmail, EventListEmail>},
    {kCatMail, kOpFetch, &MakeMailFetch},
    {kCatMail, kOpCreate, &MakeLogic<LogicSendEmail, EventSendEmail>},
};

}  // namespace

std::span<const LogicEntry> MailLogics() { return kMailLogics; }

}  // namespace orv
