// rss.xml: the subscription catalogue, saved as it is held in memory.
#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "config/XmlFile.h"

namespace orv {

// An empty catalogue (nothing was read or downloaded) is not written: see
// SettingsSave::Take.
Result SaveCatalogue(const std::string& dir, const SettingsData& data) {
  return SettingsSave::Take(dir, data, {SettingsFile::kCatalogue}).Write();
}

bool LoadCatalogue(const std::string& dir, SettingsData& data) {
  return WithoutThrowing([&] {
    RssCatalogue& catalogue = *data.catalogue;
    catalogue.Clear();
    tinyxml2::XMLDocument document;
    if (!ReadSettingsDocument(dir, kCatalogueFile, document)) return false;
    return catalogue.ReplaceRoot(*document.RootElement()) == S_OK;
  });
}

}  // namespace orv
