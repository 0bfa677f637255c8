#include "sms/PhoneBackupFile.h"

#include <tinyxml2.h>

#include <array>
#include <string_view>

#include "base/Decimal.h"
#include "base/XmlElements.h"
#include "mailstore/MailTime.h"
#include "platform/AtomicFile.h"
#include "platform/Time.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"

namespace orv {

namespace {

// A phone's backup holds years of messages; beyond this it is refused
// rather than read into memory.
constexpr std::size_t kMaxBackupBytes = 256 * 1024 * 1024;

constexpr std::array<const char*, 4> kImportOrder{"draft", "in", "out", "sent"};

const char* FolderOfType(std::int64_t type) {
  switch (type) {
    case 2:
      return "sent";
    case 3:
      return "draft";
    case 4:
    case 5:
    case 6:
      return "out";
    default:
      return "in";
  }
}

int TypeOfFolder(std::string_view folder, const SmsRecord& record) {
  if (folder == "sent") return 2;
  if (folder == "draft") return 3;
  if (folder == "out") return 4;
  if (folder == "recycle") return record.from.empty() ? 2 : 1;
  return 1;
}

SmsRecord RecordOf(const tinyxml2::XMLElement& sms, bool received, int biasMinutes) {
  SmsRecord record;
  (received ? record.from : record.to) = AttributeText(&sms, "address");
  record.content = AttributeText(&sms, "body");
  const std::int64_t date = sms.Int64Attribute("date", 0);
  if (date > 0) record.time = FormatSmsTime(FileTimeFromUnixMs(date), biasMinutes);
  record.md5 = StoredSmsDigest(record.from, record.content);
  return record;
}

}  // namespace

Result ReadPhoneBackup(const std::string& path, int biasMinutes,
                       std::vector<SmsFolderRecords>& folders) {
  std::string content;
  if (!ReadWholeFile(path, content, kMaxBackupBytes)) return E_FAIL;
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) return E_FAIL;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr || std::string_view(root->Name()) != "smses") return E_FAIL;
  std::vector<SmsFolderRecords> read;
  for (const char* name : kImportOrder) read.push_back({name, {}});
  for (const auto* sms = root->FirstChildElement("sms"); sms != nullptr;
       sms = sms->NextSiblingElement("sms")) {
    const std::string_view folder = FolderOfType(sms->Int64Attribute("type", 1));
    for (SmsFolderRecords& records : read) {
      if (records.name == folder) {
        records.messages.push_back(RecordOf(*sms, folder == "in", biasMinutes));
      }
    }
  }
  for (SmsFolderRecords& records : read) {
    if (!records.messages.empty()) folders.push_back(std::move(records));
  }
  return S_OK;
}

Result WritePhoneBackup(const std::string& path, const std::vector<SmsFolderRecords>& folders) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration("xml version='1.0' encoding='UTF-8'"));
  tinyxml2::XMLElement* root = document.NewElement("smses");
  document.InsertEndChild(root);
  std::int64_t count = 0;
  for (const SmsFolderRecords& folder : folders) {
    for (const SmsRecord& record : folder.messages) {
      const int type = TypeOfFolder(folder.name, record);
      FileTime time = 0;
      const bool dated = !record.time.empty() && ParseMailTime(record.time, time);
      tinyxml2::XMLElement* sms = AppendElement(root, "sms");
      sms->SetAttribute("protocol", 0);
      sms->SetAttribute("address", (type == 1 ? record.from : record.to).c_str());
      sms->SetAttribute("date", dated ? UnixMsFromFileTime(time) : 0);
      sms->SetAttribute("type", type);
      sms->SetAttribute("subject", "null");
      sms->SetAttribute("body", record.content.c_str());
      sms->SetAttribute("read", 1);
      ++count;
    }
  }
  root->SetAttribute("count", count);
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  const std::string_view text(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
  return ReplaceFileAtomically(path, text) ? S_OK : E_FAIL;
}

}  // namespace orv
