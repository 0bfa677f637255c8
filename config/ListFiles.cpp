// filter.xml (sender filters) and folder.xml (folder records).
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/SettingsText.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

// Stores the address as the element's text and the other values as attributes. ReadFilters expects
// exactly this split.
void BuildFilter(tinyxml2::XMLDocument& document, const SettingsData& data) {
  XMLElement& root = *document.NewElement("filter");
  document.InsertEndChild(&root);
  for (const SenderFilter& filter : data.filters) {
    XMLElement& element = *root.InsertNewChildElement("f");
    element.SetAttribute("id", filter.identity.c_str());
    element.SetAttribute("type", filter.type);
    // A filter with an empty address still gets its `f` element, so its id and type are kept and
    // the number of filters does not change.
    if (!filter.address.empty()) element.SetText(filter.address.c_str());
  }
}

// All four values are attributes, written even when empty. The elements are called `f` as in
// filter.xml, but the two files have different roots and readers.
void BuildFolder(tinyxml2::XMLDocument& document, const SettingsData& data) {
  XMLElement& root = *document.NewElement("folder");
  document.InsertEndChild(&root);
  for (const FolderRecord& folder : data.folders) {
    XMLElement& element = *root.InsertNewChildElement("f");
    element.SetAttribute("id", folder.identity.c_str());
    element.SetAttribute("type", folder.type);
    element.SetAttribute("name", folder.name.c_str());
    element.SetAttribute("content", folder.content.c_str());
  }
}

// Keeps file order and duplicates. A root without `f` children gives an empty list, which is a
// valid result and not a failure.
std::vector<SenderFilter> ReadFilters(const XMLElement& root) {
  std::vector<SenderFilter> filters;
  for (const XMLElement* f = root.FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
    // A missing type reaches ParseInt32 as null.
    filters.push_back({AttributeText(f, "id"), ParseInt32(f->Attribute("type")), ElementText(f)});
  }
  return filters;
}

std::vector<FolderRecord> ReadFolders(const XMLElement& root) {
  std::vector<FolderRecord> folders;
  for (const XMLElement* f = root.FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
    // The braces fill FolderRecord by position: id, name, type, content. This differs from the
    // order in BuildFolder, so reordering the struct's members would need a change here.
    folders.push_back({AttributeText(f, "id"), AttributeText(f, "name"),
                       ParseInt32(f->Attribute("type")), AttributeText(f, "content")});
  }
  return folders;
}

}  // namespace

std::string FilterText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  BuildFilter(document, data);
  return PrintDocument(document);
}

std::string FolderText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  BuildFolder(document, data);
  return PrintDocument(document);
}

Result SaveFilter(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kFilter}).Write();
}

Result SaveFolder(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kFolder}).Write();
}

bool LoadFilter(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kFilterFile, document)) return false;
    // The new list is complete before it is assigned, so an exception while reading leaves the old
    // filters in place. On success they are replaced, not added to.
    data.filters = ReadFilters(*document.RootElement());
    return true;
  });
}

bool LoadFolder(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kFolderFile, document)) return false;
    // As in LoadFilter, a readable file without entries empties the list, while an unreadable one
    // leaves it alone.
    data.folders = ReadFolders(*document.RootElement());
    return true;
  });
}

}  // namespace orv
