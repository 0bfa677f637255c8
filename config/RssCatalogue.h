// The RSS subscription catalogue: an XML document whose root is `rss` and
// whose every element below it is an `rss` element, a category when it has
// children, a feed when it has none. Attributes the client uses: identity,
// name, parentid, subscribed ("0"/"1"), type (non-zero for a category); all
// others are kept as received. The category with identity "1" holds the
// user's own feeds. Held in SettingsData; guarded by the settings lock.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv {

class RssCatalogue {
 public:
  RssCatalogue() = default;
  RssCatalogue(const RssCatalogue&) = delete;
  RssCatalogue& operator=(const RssCatalogue&) = delete;

  // The root element, or null while the catalogue is empty.
  tinyxml2::XMLElement* Root() { return document_.RootElement(); }
  const tinyxml2::XMLElement* Root() const { return document_.RootElement(); }
  bool Empty() const { return Root() == nullptr; }

  // Makes a deep copy of `tree` (which may belong to another document) the
  // root, in place of the current one. E_OUTOFMEMORY leaves it unchanged.
  Result ReplaceRoot(const tinyxml2::XMLElement& tree);
  // Makes the default catalogue (one custom category "1") the root.
  Result ReplaceRootWithDefault();
  // Appends a feed to the custom category "1" (a child of the root `rss`).
  // Returns false, adding nothing, when there is no such category (or
  // memory ran out).
  [[nodiscard]] bool AddOwnFeed(std::string_view identity, std::string_view name);
  // Sets subscribed="0" on every element, the root included. E_OUTOFMEMORY
  // may leave some marks unchanged.
  Result ClearMarks();
  // Sets subscribed="1" on the first element below the root, in document
  // order, whose identity is `identity`. Returns false when none matches
  // (or memory ran out).
  bool MarkFeed(std::string_view identity);
  // Empties the catalogue.
  void Clear() { document_.Clear(); }

  // The document as printed into rss.xml (empty text when empty).
  std::string Print() const;
  // Replaces the catalogue with the parsed `text`. Returns false, leaving
  // the catalogue empty, when the text does not parse or has no root.
  [[nodiscard]] bool Parse(std::string_view text);

 private:
  tinyxml2::XMLDocument document_;
};

}  // namespace orv
