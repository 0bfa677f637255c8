// local.xml: per-installation state, each value in a `value` attribute.
#include <array>

#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/SettingsText.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

// The fields are members of SettingsData itself, so LoadLocal and BuildLocal pass the whole record
// to the field helpers. Both must use kValueAttribute, since the values are not element text here.
constexpr std::array<Field<SettingsData>, 9> kLocalFields{{
    {"active_status", &SettingsData::activeStatus},
    {"register_status", &SettingsData::registrationStatus},
    {"profile_status", &SettingsData::forcedUpgradePending},
    {"imsi", &SettingsData::imsi},
    {"partnerid", &SettingsData::partnerId},
    {"email_id_fetching", &SettingsData::mailInProgress},
    {"platform", &SettingsData::platform},
    {"osversion", &SettingsData::osVersion},
    {"version", &SettingsData::clientVersion},
}};

// A file time as its two 32-bit halves, high first, each in signed decimal.
void WriteFileTime(XMLElement& root, const char* name, FileTime time) {
  XMLElement& element = *root.InsertNewChildElement(name);
  // The shift picks the upper half, and the casts keep its 32 bits while changing only how they
  // are read. For the time 0x00000001FFFFFFFF, high is written as 1 and low as -1.
  element.SetAttribute("high", static_cast<std::int32_t>(static_cast<std::uint32_t>(time >> 32)));
  element.SetAttribute("low", static_cast<std::int32_t>(static_cast<std::uint32_t>(time)));
}

// Without the element the time stays as it was.
void ReadFileTime(const XMLElement& root, const char* name, FileTime& time) {
  const XMLElement* element = root.FirstChildElement(name);
  if (element == nullptr) return;
  // Widening before the shift keeps the high half from being lost. The low half must arrive
  // unsigned: for high 1 and low -1 it has to be 0xFFFFFFFF, giving 0x00000001FFFFFFFF, because a
  // sign-extended -1 would set every upper bit.
  time = (static_cast<FileTime>(ParseHalf(element->Attribute("high"))) << 32) |
         ParseHalf(element->Attribute("low"));
}

// The names `last_sp` and `last_time_stamp` are repeated in LoadLocal and have to agree with it,
// as these two times are not in kLocalFields.
void BuildLocal(tinyxml2::XMLDocument& document, const SettingsData& data) {
  XMLElement& root = *document.NewElement("local");
  document.InsertEndChild(&root);
  WriteFields<SettingsData>(root, data, kLocalFields, FieldForm::kValueAttribute);
  WriteFileTime(root, "last_sp", data.lastCleanupTime);
  WriteFileTime(root, "last_time_stamp", data.lastProfileTime);
  // Written for the service's tools; the value is set from the locale at
  // every start, so it is never read back.
  root.InsertNewChildElement("language")->SetAttribute("value", data.language);
}

}  // namespace

std::string LocalText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  BuildLocal(document, data);
  return PrintDocument(document);
}

Result SaveLocal(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kLocal}).Write();
}

bool LoadLocal(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kLocalFile, document)) return false;
    const XMLElement& root = *document.RootElement();
    ReadFields<SettingsData>(root, data, kLocalFields, FieldForm::kValueAttribute);
    ReadFileTime(root, "last_sp", data.lastCleanupTime);
    ReadFileTime(root, "last_time_stamp", data.lastProfileTime);
    return true;
  });
}

}  // namespace orv
