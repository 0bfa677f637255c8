/*
 * Edits and searches the catalogue directly in one XML document, so there is no second model to
 * keep in step. Trees from elsewhere are cloned into that document, and marks are set by walking
 * it in document order. Running out of memory is turned into a result code or false, so
 * std::bad_alloc does not leave the methods that catch it. Nothing here locks, and element
 * pointers obtained earlier become invalid once the root is replaced or the document is cleared.
 */
#include "config/RssCatalogue.h"

#include <new>

#include "config/XmlFile.h"

namespace orv {
namespace {

using tinyxml2::XMLElement;

constexpr char kCustomCategory[] = "1";

// The element after `element` in document order within the subtree of
// `top` (each element before its descendants, children before later
// siblings), or null at the end. Iterative, so a deep tree cannot exhaust
// the stack.
XMLElement* NextInDocumentOrder(XMLElement* element, const XMLElement* top) {
  // For a root with children A and C, where A holds B, the order is root, A, B, C. From B the loop
  // climbs to A and finds C; from C it climbs to `top` and ends.
  if (XMLElement* child = element->FirstChildElement()) return child;
  while (element != top) {
    if (XMLElement* sibling = element->NextSiblingElement()) return sibling;
    element = element->Parent()->ToElement();
    if (element == nullptr) return nullptr;
  }
  return nullptr;
}

bool HasIdentity(const XMLElement& element, std::string_view identity) {
  const char* value = element.Attribute("identity");
  return value != nullptr && identity == value;
}

}  // namespace

Result RssCatalogue::ReplaceRoot(const XMLElement& tree) {
  try {
    // The clone is made while the old root is still in place, so a failed allocation loses
    // nothing. It also lets `tree` be part of the current catalogue.
    tinyxml2::XMLNode* copy = tree.DeepClone(&document_);
    XMLElement* old = document_.RootElement();
    if (old == nullptr) {
      document_.InsertEndChild(copy);
    } else {
      document_.InsertAfterChild(old, copy);
      document_.DeleteNode(old);
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

Result RssCatalogue::ReplaceRootWithDefault() {
  try {
    // Building in a separate document means that a failure halfway leaves the current catalogue
    // alone.
    tinyxml2::XMLDocument fresh;
    XMLElement* root = fresh.NewElement("rss");
    fresh.InsertEndChild(root);
    XMLElement* custom = root->InsertNewChildElement("rss");
    custom->SetAttribute("identity", kCustomCategory);
    custom->SetAttribute("name", "自定义");
    custom->SetAttribute("subscribed", "0");
    return ReplaceRoot(*root);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool RssCatalogue::AddOwnFeed(std::string_view identity, std::string_view name) {
  XMLElement* root = Root();
  if (root == nullptr || std::string_view(root->Name()) != "rss") return false;
  XMLElement* custom = root->FirstChildElement("rss");
  // Only direct children of the root are tried, so a deeper element with the same identity is not
  // used.
  while (custom != nullptr && !HasIdentity(*custom, kCustomCategory)) {
    custom = custom->NextSiblingElement("rss");
  }
  if (custom == nullptr) return false;
  try {
    XMLElement* feed = custom->InsertNewChildElement("rss");
    // A string_view need not end in a zero byte, while SetAttribute needs a C string, hence the
    // copy.
    feed->SetAttribute("identity", std::string(identity).c_str());
    feed->SetAttribute("name", std::string(name).c_str());
    feed->SetAttribute("parentid", kCustomCategory);
    feed->SetAttribute("subscribed", "1");
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

Result RssCatalogue::ClearMarks() {
  XMLElement* root = Root();
  try {
    // An empty catalogue skips the loop and counts as success.
    for (XMLElement* element = root; element != nullptr;
         element = NextInDocumentOrder(element, root)) {
      element->SetAttribute("subscribed", "0");
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool RssCatalogue::MarkFeed(std::string_view identity) {
  XMLElement* root = Root();
  if (root == nullptr) return false;
  // Starts one step past the root, so the root is not marked even if its identity matches.
  for (XMLElement* element = NextInDocumentOrder(root, root); element != nullptr;
       element = NextInDocumentOrder(element, root)) {
    if (HasIdentity(*element, identity)) {
      try {
        element->SetAttribute("subscribed", "1");
        return true;
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
  }
  return false;
}

std::string RssCatalogue::Print() const { return PrintDocument(document_); }

bool RssCatalogue::Parse(std::string_view text) {
  document_.Clear();
  // Text holding only a comment can parse yet have no root, so both conditions are checked.
  if (document_.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS && Root() != nullptr) {
    return true;
  }
  document_.Clear();
  return false;
}

}  // namespace orv
