#include "sms/SmsBackupList.h"

#include <tinyxml2.h>

#include "base/XmlElements.h"
#include "platform/AtomicFile.h"

namespace orv {

std::string SmsBackupList::PathIn(const std::string& programDirectory) {
  return programDirectory + "sms.xml";
}

void SmsBackupList::Load(const std::string& path) {
  digests_.clear();
  known_.clear();
  std::string content;
  if (!ReadWholeFile(path, content)) return;
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr || std::string_view(root->Name()) != "sms") return;
  for (const auto* md5 = root->FirstChildElement("md5"); md5 != nullptr;
       md5 = md5->NextSiblingElement("md5")) {
    Append(ElementText(md5));
  }
}

Result SmsBackupList::Save(const std::string& path) const {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration());
  tinyxml2::XMLElement* root = document.NewElement("sms");
  document.InsertEndChild(root);
  for (const std::string& digest : digests_) AppendTextElement(root, "md5", digest);
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  const std::string_view text(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
  return ReplaceFileAtomically(path, text) ? S_OK : E_FAIL;
}

void SmsBackupList::Append(const std::string& digest) {
  digests_.push_back(digest);
  known_.insert(digest);
}

void SmsBackupList::KeepOnly(const std::vector<std::string>& present) {
  const std::unordered_set<std::string> keep(present.begin(), present.end());
  std::vector<std::string> kept;
  for (std::string& digest : digests_) {
    if (keep.count(digest) != 0) kept.push_back(std::move(digest));
  }
  digests_.clear();
  known_.clear();
  for (std::string& digest : kept) Append(digest);
}

}  // namespace orv
