#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/Log.h"
#include "base/XmlElements.h"
#include "events/PostOrLog.h"
#include "protocol/Outcome.h"
#include "protocol/PimFrame.h"
#include "protocol/PimLogics.h"
#include "protocol/ResponseReading.h"
#include "transport/StreamBuffer.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"更新PIM成功", "更新PIM失败", false};
constexpr int kExportBlock = 2048;

// The first entry of each OID, so that each item is looked up once.
std::unordered_map<PimOid, const PimMappingEntry*> ByOid(const PimMapping& mapping) {
  std::unordered_map<PimOid, const PimMappingEntry*> byOid;
  for (const PimMappingEntry& entry : mapping.Entries())
    byOid.emplace(OidFromText(entry.oid), &entry);
  return byOid;
}

}  // namespace

Result LogicUpdatePim::Build(Request& request) {
  if (!OpenPim(context_, event_.kind, helper_, mapping_)) return E_INVALIDARG;
  const PimKind kind = mapping_->Kind();
  tinyxml2::XMLElement* sync =
      WritePimFrame(request, event_.category, event_.operation, kind, event_.syncMode);
  if (sync == nullptr) return E_FAIL;
  if (const Result listed = helper_->LoadItemIds(); listed != S_OK) return listed;
  std::vector<PimOid> oids = helper_->ItemIds();
  if (kind == PimKind::kContacts) {
    PimMappingList enterprise;
    // A missing econtact.xml means that no contact is skipped.
    static_cast<void>(mapping_->LoadEnterpriseInto(enterprise));
    std::erase_if(oids, [&](PimOid oid) {
      return std::any_of(enterprise.begin(), enterprise.end(),
                         [&](const PimMappingEntry& e) { return OidFromText(e.oid) == oid; });
    });
  }
  const auto byOid = ByOid(*mapping_);
  int index = 1;
  for (const PimOid oid : oids) {
    const std::string text = std::to_string(oid);
    const auto found = byOid.find(oid);
    const PimMappingEntry* entry = found != byOid.end() ? found->second : nullptr;
    if (entry != nullptr && !helper_->ItemChanged(text)) continue;
    std::string data;
    if (const Result exported = helper_->ExportItem(text, data); exported != S_OK) return exported;
    auto stream = std::make_unique<StreamBuffer>(kExportBlock);
    if (stream->Write(data.data(), static_cast<int>(data.size())) !=
        static_cast<int>(data.size())) {
      return E_OUTOFMEMORY;
    }
    tinyxml2::XMLElement* pim = AppendElement(sync, "pim");
    pim->SetAttribute("operation", entry == nullptr ? "create" : "modify");
    pim->SetAttribute("oid", text.c_str());
    if (entry != nullptr) {
      pim->SetAttribute("sid", entry->sid.c_str());
      pim->SetAttribute("version", entry->version.c_str());
    }
    pim->SetAttribute("index", index);
    PartRecord part;
    part.type = kPartTypeBinary;
    part.index = static_cast<std::uint16_t>(index);
    part.length = static_cast<std::uint32_t>(data.size());
    part.data = std::move(stream);
    request.parts.push_back(std::move(part));
    ++index;
  }
  const std::unordered_set<PimOid> remaining(oids.begin(), oids.end());
  for (const PimMappingEntry& entry : mapping_->Entries()) {
    if (remaining.count(OidFromText(entry.oid)) != 0) continue;
    tinyxml2::XMLElement* pim = AppendElement(sync, "pim");
    pim->SetAttribute("operation", "delete");
    pim->SetAttribute("sid", entry.sid.c_str());
  }
  return S_OK;
}

Result LogicUpdatePim::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  LogOutcome(kTexts, S_OK);
  std::int32_t count = 0;
  for (const tinyxml2::XMLElement* pim = PayloadElement(response.document, "pim"); pim != nullptr;
       pim = pim->NextSiblingElement("pim")) {
    ++count;
    const std::string operation = AttributeText(pim, "operation");
    PimMappingEntry entry{AttributeText(pim, "oid"), AttributeText(pim, "sid"),
                          AttributeText(pim, "version")};
    if (operation == "create" || operation == "modify") {
      if (operation == "modify") static_cast<void>(helper_->DeleteBackup(entry.oid));
      if (const Result saved = helper_->SaveBackup(entry.oid); saved != S_OK) {
        logNumber("A PIM item's backup could not be saved: ", saved);
      }
      if (operation == "create") {
        mapping_->AppendEntry(std::move(entry));
      } else {
        mapping_->ReplaceBySid(std::move(entry));
      }
    } else if (operation == "delete") {
      if (const PimMappingEntry* mapped = mapping_->FindBySid(entry.sid)) {
        // A backup that is already gone is what the deletion wants.
        static_cast<void>(helper_->DeleteBackup(mapped->oid));
      }
      // An SID without a pairing removes nothing.
      static_cast<void>(mapping_->RemoveBySid(entry.sid));
    }
  }
  const Result saved = mapping_->SaveMapping();
  StorePimCount(context_.settings, mapping_->Kind(), true, count);
  if (saved != S_OK) {
    ReportResult(event_, saved);
    return saved;
  }
  if (!event_.followUp) {
    ReportResult(event_, S_OK);
    return S_OK;
  }
  PostOrLog(context_.reporter,
            std::make_unique<EventFetchPim>(event_.kind, event_.syncMode, event_.window, 5),
            "PIM下载未能排队");
  return S_OK;
}

}  // namespace orv
