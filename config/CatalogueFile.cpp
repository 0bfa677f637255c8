// rss.xml: the subscription catalogue, saved as it is held in memory.
#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "config/XmlFile.h"

namespace orv {

bool SaveCatalogue(const std::string& dir, const SettingsData& data) {
  return WithoutThrowing([&] {
    const RssCatalogue& catalogue = *data.catalogue;
    // An empty catalogue (nothing was read or downloaded) has no document to
    // print; an empty rss.xml would only be set aside as broken at the next
    // start, so nothing is written.
    if (catalogue.Empty()) return true;
    return WriteSettingsText(dir, kCatalogueFile, catalogue.Print(), 0644);
  });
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
