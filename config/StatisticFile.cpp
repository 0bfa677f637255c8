// statistic.xml: the traffic counters as attributes of the root. The byte
// counters are 64-bit and written in unsigned decimal.
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/SettingsText.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

// A template, so counters of either width print without a cast. tinyxml2 copies the attribute
// text, so the temporary string may end with the statement.
template <class Counter>
void SetAttributeUnsigned(XMLElement& element, const char* name, Counter value) {
  element.SetAttribute(name, std::to_string(value).c_str());
}

// The type of the record's field picks this overload or the 32-bit one below, so each counter is
// parsed at its own width. An absent attribute leaves the counter as it was.
void TakeCounter(const XMLElement& root, const char* name, std::uint64_t& counter) {
  if (const char* text = root.Attribute(name)) counter = ParseCounter64(text);
}

void TakeCounter(const XMLElement& root, const char* name, std::uint32_t& counter) {
  if (const char* text = root.Attribute(name)) counter = ParseCounter32(text);
}

}  // namespace

std::string StatisticText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  // The document owns the element from its creation, but prints it only once it has been inserted.
  XMLElement& root = *document.NewElement("statistic");
  document.InsertEndChild(&root);
  SetAttributeUnsigned(root, "fluxIn", data.statistics.fluxIn);
  SetAttributeUnsigned(root, "fluxOut", data.statistics.fluxOut);
  SetAttributeUnsigned(root, "mailIn", data.statistics.mailIn);
  SetAttributeUnsigned(root, "mailOut", data.statistics.mailOut);
  return PrintDocument(document);
}

// Prints and writes in one call, yet draws a sequence number like any other save, so its order
// against saves through ChangeSettings stays defined.
Result SaveStatistic(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kStatistic}).Write();
}

bool LoadStatistic(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kStatisticFile, document)) return false;
    // Relies on a successful ReadSettingsDocument leaving a root element, as the pointer is not
    // tested here.
    const XMLElement& root = *document.RootElement();
    TakeCounter(root, "fluxIn", data.statistics.fluxIn);
    TakeCounter(root, "fluxOut", data.statistics.fluxOut);
    TakeCounter(root, "mailIn", data.statistics.mailIn);
    TakeCounter(root, "mailOut", data.statistics.mailOut);
    return true;
  });
}

}  // namespace orv
