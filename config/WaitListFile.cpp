// mailwait.xml: the received mail that waits to be fetched again, one
// `mail` element each, oldest first.
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/SettingsText.h"
#include "config/XmlFile.h"
#include "config/XmlValues.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

// Only this exact word marks an rss mail on loading; a missing or different `kind` loads as inbox
// mail.
constexpr char kRssKind[] = "rss";
constexpr char kInboxKind[] = "inbox";

}  // namespace

// Writes the mails in the record's order, which LoadWaitList follows when it adds them again, so
// the sequence survives a restart.
std::string WaitListText(const SettingsData& data) {
  tinyxml2::XMLDocument document;
  XMLElement& root = *document.NewElement("mailwait");
  document.InsertEndChild(&root);
  for (const WaitingMail& mail : data.waitingMail) {
    XMLElement& element = *root.InsertNewChildElement("mail");
    element.SetAttribute("identity", mail.identity.c_str());
    element.SetAttribute("kind", mail.rss ? kRssKind : kInboxKind);
    // Written as a signed 32-bit number, the form that ParseInt32 reads back on loading.
    element.SetAttribute("code", static_cast<std::int32_t>(mail.code));
  }
  return PrintDocument(document);
}

Result SaveWaitList(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kWaitList}).Write();
}

bool LoadWaitList(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kWaitListFile, document)) return false;
    // Cleared only after the file has been read, so a missing or broken one leaves the record's
    // list alone. A good file without `mail` elements empties it.
    data.waitingMail.clear();
    for (const XMLElement* element = document.RootElement()->FirstChildElement("mail");
         element != nullptr; element = element->NextSiblingElement("mail")) {
      const char* identity = element->Attribute("identity");
      // A mail without an identity cannot be asked for.
      if (identity == nullptr || *identity == '\0') continue;
      const char* kind = element->Attribute("kind");
      // Added through the record's own method and not straight to the list, so its rules for
      // waiting mail apply to loaded entries as well.
      data.KeepWaitingMail({identity, kind != nullptr && std::string_view(kind) == kRssKind,
                            ParseInt32(element->Attribute("code"))});
    }
    return true;
  });
}

}  // namespace orv
