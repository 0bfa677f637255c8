/*
 * Loads, edits and saves the list that pairs OIDs with SIDs. Loading parses the kind's XML file
 * into the list, the edits change only memory, and nothing reaches the disk until SaveMapping
 * writes the whole list. The SID is the key for lookups, but duplicates are not refused: the first
 * match counts. Running out of memory while loading or saving is caught and reported as a failure.
 */
#include "pim/PimMapping.h"

#include <tinyxml2.h>

#include <algorithm>
#include <new>

#include "base/XmlElements.h"
#include "platform/AtomicFile.h"

namespace orv {

namespace {

// Ten thousand entries take about a megabyte; anything far beyond is not ours.
constexpr std::size_t kMappingFileLimit = 64 * 1024 * 1024;

bool ReadList(const std::string& path, PimKind kind, PimMappingList& list) {
  // Cleared before anything can fail, so every false return leaves the list empty.
  list.clear();
  std::string content;
  if (!ReadWholeFile(path, content, kMappingFileLimit)) return false;
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr) return false;
  const std::string name(MappingElementName(kind));
  for (const auto* item = root->FirstChildElement(name.c_str()); item != nullptr;
       item = item->NextSiblingElement(name.c_str())) {
    list.push_back({ChildText(item, "OID"), ChildText(item, "SID"), ChildText(item, "Version")});
  }
  return true;
}

PimMappingList::iterator FirstWithSid(PimMappingList& list, const std::string& sid) {
  return std::find_if(list.begin(), list.end(),
                      [&](const PimMappingEntry& entry) { return entry.sid == sid; });
}

}  // namespace

PimMapping::PimMapping(PimKind kind, std::string directory)
    : kind_(kind), directory_(std::move(directory)) {}

bool PimMapping::LoadMapping() {
  try {
    return ReadList(directory_ + std::string(MappingFileName(kind_)), kind_, entries_);
  } catch (const std::bad_alloc&) {
    // The exception may come after some entries were added; half a list must not pass for a loaded
    // one.
    entries_.clear();
    return false;
  }
}

Result PimMapping::SaveMapping() const {
  try {
    tinyxml2::XMLDocument document;
    auto* root = document.NewElement("mapping");
    document.InsertEndChild(root);
    const std::string name(MappingElementName(kind_));
    for (const PimMappingEntry& entry : entries_) {
      auto* item = AppendElement(root, name.c_str());
      // An empty field gets no element, and ReadList turns the missing element back into an empty
      // text, so the entry survives a round trip.
      AppendTextElement(item, "OID", entry.oid, EmptyText::kOmit);
      AppendTextElement(item, "SID", entry.sid, EmptyText::kOmit);
      AppendTextElement(item, "Version", entry.version, EmptyText::kOmit);
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    const std::string path = directory_ + std::string(MappingFileName(kind_));
    // CStrSize counts the terminating null, which must not end up in the file.
    return ReplaceFileAtomically(path,
                                 {printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)})
               ? S_OK
               : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

const PimMappingEntry* PimMapping::FindBySid(const std::string& sid) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const PimMappingEntry& entry) { return entry.sid == sid; });
  // The pointer goes into the list itself; it survives changes to other entries but not the
  // removal of this one.
  return found == entries_.end() ? nullptr : &*found;
}

Result PimMapping::RemoveBySid(const std::string& sid) {
  const auto found = FirstWithSid(entries_, sid);
  if (found == entries_.end()) return E_FAIL;
  entries_.erase(found);
  return S_OK;
}

void PimMapping::AppendEntry(PimMappingEntry entry) { entries_.push_back(std::move(entry)); }

void PimMapping::ReplaceBySid(PimMappingEntry entry) {
  // The new entry goes to the end, not into the old one's place: replacing A in A, B, C gives B,
  // C, A. Further entries with the same SID stay. With no match this is a plain append.
  const auto found = FirstWithSid(entries_, entry.sid);
  if (found != entries_.end()) entries_.erase(found);
  entries_.push_back(std::move(entry));
}

bool PimMapping::LoadEnterpriseInto(PimMappingList& list) const {
  try {
    // Uses the enterprise file and element name whatever kind_ is, and leaves entries_ untouched.
    return ReadList(directory_ + std::string(MappingFileName(PimKind::kEnterpriseContacts)),
                    PimKind::kEnterpriseContacts, list);
  } catch (const std::bad_alloc&) {
    list.clear();
    return false;
  }
}

}  // namespace orv
