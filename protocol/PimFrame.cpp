#include "protocol/PimFrame.h"

#include "base/XmlElements.h"
#include "protocol/Envelope.h"

namespace orv {

bool OpenPim(const LogicContext& context, std::int32_t number, std::unique_ptr<PimHelper>& helper,
             std::unique_ptr<PimMapping>& mapping) {
  const std::optional<PimKind> kind = PimKindFromNumber(number);
  if (!kind || *kind == PimKind::kEnterpriseContacts) return false;
  helper = std::make_unique<PimHelper>(context.pimStore, *kind, context.programDirectory);
  mapping = std::make_unique<PimMapping>(*kind, context.programDirectory);
  // A missing or broken file is an empty mapping: every item is then new.
  static_cast<void>(mapping->LoadMapping());
  return true;
}

tinyxml2::XMLElement* WritePimFrame(Request& request, std::int32_t category, std::int32_t operation,
                                    PimKind kind, std::int32_t syncType) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, category, operation);
  if (type == nullptr) return nullptr;
  const char* name = kind == PimKind::kAppointments ? "Calendar"
                     : kind == PimKind::kTasks      ? "Task"
                                                    : "Contact";
  tinyxml2::XMLElement* pimType = AppendElement(type, "pimtype");
  pimType->SetAttribute("value", name);
  tinyxml2::XMLElement* sync = AppendElement(pimType, "synctype");
  sync->SetAttribute("value", syncType);
  return sync;
}

void StorePimCount(Settings& settings, PimKind kind, bool sent, std::int32_t count) {
  auto s = settings.Lock();
  PimSyncCounts* counts = s->pimCounts.get();
  if (counts == nullptr) return;
  switch (kind) {
    case PimKind::kAppointments:
      (sent ? counts->appointmentsSent : counts->appointmentsReceived) = count;
      break;
    case PimKind::kTasks:
      (sent ? counts->tasksSent : counts->tasksReceived) = count;
      break;
    default:
      (sent ? counts->contactsSent : counts->contactsReceived) = count;
      break;
  }
}

}  // namespace orv
