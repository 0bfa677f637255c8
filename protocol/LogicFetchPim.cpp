#include <memory>
#include <string>
#include <unordered_set>

#include "base/Log.h"
#include "base/ReadAll.h"
#include "base/XmlElements.h"
#include "protocol/Outcome.h"
#include "protocol/PimFrame.h"
#include "protocol/PimLogics.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"下载PIM成功", "下载PIM失败"};

// The text of the response part `index`; false when no part has it.
bool PartText(const Response& response, std::int32_t index, std::string& text) {
  for (const PartRecord& part : response.parts) {
    if (part.index != index || part.data == nullptr) continue;
    text = ReadAll(*part.data);
    return true;
  }
  return false;
}

}  // namespace

Result LogicFetchPim::Build(Request& request) {
  if (!OpenPim(context_, event_.kind, helper_, mapping_)) return E_INVALIDARG;
  tinyxml2::XMLElement* sync =
      WritePimFrame(request, event_.category, event_.operation, mapping_->Kind(), event_.syncMode);
  if (sync == nullptr) return E_FAIL;
  // A store that cannot be listed would make every pairing look deleted.
  if (const Result listed = helper_->LoadItemIds(); listed != S_OK) return listed;
  const std::unordered_set<PimOid> present(helper_->ItemIds().begin(), helper_->ItemIds().end());
  PimMappingList& entries = mapping_->Entries();
  for (auto entry = entries.begin(); entry != entries.end();) {
    if (present.count(OidFromText(entry->oid)) != 0) {
      ++entry;
      continue;
    }
    // Gone from the handset: its backup goes too.
    static_cast<void>(helper_->DeleteBackup(entry->oid));
    entry = entries.erase(entry);
  }
  for (const PimMappingEntry& entry : entries) {
    tinyxml2::XMLElement* pim = AppendElement(sync, "pim");
    pim->SetAttribute("sid", entry.sid.c_str());
    pim->SetAttribute("version", entry.version.c_str());
    if (event_.syncMode != 0) {
      pim->SetAttribute("modified", helper_->ItemChanged(entry.oid) ? "1" : "0");
    }
  }
  if (const Result saved = mapping_->SaveMapping(); saved != S_OK) {
    logNumber("The PIM mapping could not be saved: ",
              saved);  // the answer's handling saves it again
  }
  return S_OK;
}

Result LogicFetchPim::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  LogOutcome(kTexts, S_OK);
  std::int32_t count = 0;
  for (const tinyxml2::XMLElement* pim = PayloadElement(response.document, "pim"); pim != nullptr;
       pim = pim->NextSiblingElement("pim")) {
    ++count;
    const std::string operation = AttributeText(pim, "operation");
    if (operation != "create" && operation != "modify") continue;
    const std::string sid = AttributeText(pim, "sid");
    std::string text;
    if (!PartText(response, AttributeNumber(pim, "index"), text)) {
      logPair("A PIM item of the answer has no data: ", sid);
      continue;
    }
    if (const PimMappingEntry* mapped = mapping_->FindBySid(sid)) {
      if (operation == "modify") {
        static_cast<void>(helper_->DeleteBackup(mapped->oid));
        if (const Result deleted = helper_->DeleteItem(mapped->oid); deleted != S_OK) {
          logNumber("A PIM item could not be deleted: ", deleted);
        }
      } else if (event_.syncMode == 2) {
        // The old pairing goes; its handset item stays beside the new one.
        static_cast<void>(helper_->DeleteBackup(mapped->oid));
        static_cast<void>(mapping_->RemoveBySid(sid));
      }
    }
    std::string oid;
    if (const Result created = helper_->CreateItemFromData(text, oid); created != S_OK) {
      logNumber("A PIM item could not be created: ", created);
      continue;
    }
    PimMappingEntry entry{oid, sid, AttributeText(pim, "version")};
    if (operation == "create") {
      mapping_->AppendEntry(std::move(entry));
    } else {
      mapping_->ReplaceBySid(std::move(entry));
    }
  }
  StorePimCount(context_.settings, mapping_->Kind(), false, count);
  const Result saved = mapping_->SaveMapping();
  ReportResult(event_, saved);
  return saved;
}

}  // namespace orv
