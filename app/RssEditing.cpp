/*
 * Turns the RSS catalogue's XML tree into plain rows and the user's choices into events or
 * messages. Lookups and the subscribed list share one children-first walk over the tree. The
 * functions that return an RssStep only build the event, so posting it is left to the caller, and
 * RssResultMessage later words the outcome.
 */
#include "app/RssEditing.h"

#include <algorithm>
#include <cstring>

#include "base/Utf8.h"
#include "events/Events.h"

namespace orv {

namespace {

using tinyxml2::XMLElement;

constexpr char kHttp[] = "http://";

RssStep Message(RssMessage message) { return RssStep{message, nullptr}; }

// A missing attribute reads as an empty text, because a std::string must not be built from null.
std::string Attribute(const XMLElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value != nullptr ? value : "";
}

int ChildCount(const XMLElement& element) {
  int count = 0;
  for (const XMLElement* child = element.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    ++count;
  }
  return count;
}

RssRow RowOf(const XMLElement& element) {
  RssRow row;
  row.identity = Attribute(element, "identity");
  row.name = Attribute(element, "name");
  row.parentId = Attribute(element, "parentid");
  row.subscribed = Attribute(element, "subscribed") == "1";
  row.category = element.IntAttribute("type", 0) != 0;
  row.children = ChildCount(element);
  return row;
}

// Follows first children down to a leaf, which is where a children-first walk enters a subtree.
const XMLElement* DeepestFirst(const XMLElement* element) {
  while (const XMLElement* child = element->FirstChildElement()) element = child;
  return element;
}

// The element after `element` below `top` with children before their
// parent, or null at the end. Iterative, so a deep tree cannot exhaust the
// stack.
const XMLElement* NextChildrenFirst(const XMLElement* element, const XMLElement* top) {
  // With A holding a1 and a2, followed by B, the walk gives a1, a2, A, B: a sibling's subtree is
  // entered at its deepest first child, and a parent comes only after its last child. Reaching
  // `top` ends the walk, so the root itself is not visited.
  if (const XMLElement* sibling = element->NextSiblingElement()) return DeepestFirst(sibling);
  const XMLElement* parent = element->Parent()->ToElement();
  return parent == top ? nullptr : parent;
}

// Calls `visit` for every element below the root, children first.
template <class Visit>
void EachElement(const RssCatalogue& catalogue, Visit visit) {
  const XMLElement* root = catalogue.Root();
  // Without this test a childless root would be its own deepest element and would be visited.
  if (root == nullptr || root->FirstChildElement() == nullptr) return;
  for (const XMLElement* element = DeepestFirst(root); element != nullptr;
       element = NextChildrenFirst(element, root)) {
    // A visitor returning false ends the whole walk, which Find uses to stop at its first match.
    if (!visit(*element)) return;
  }
}

const XMLElement* Find(const RssCatalogue& catalogue, std::string_view identity) {
  // The empty identity stands for the root, which RssChildren needs for the top level. If an
  // identity occurs twice, the first in children-first order wins.
  if (identity.empty()) return catalogue.Root();
  const XMLElement* found = nullptr;
  EachElement(catalogue, [&](const XMLElement& element) {
    if (Attribute(element, "identity") == identity) found = &element;
    return found == nullptr;
  });
  return found;
}

bool OnlyBlanks(std::string_view text) {
  // True for an empty text as well, so CreateOwnFeed refuses a missing name with the same message.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool StartsWithHttp(std::string_view address) {
  // The size test must come first, since the comparison reads seven characters of the address.
  if (address.size() < std::strlen(kHttp)) return false;
  return std::equal(kHttp, kHttp + std::strlen(kHttp), address.begin(), [](char a, char b) {
    return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
  });
}

}  // namespace

std::vector<RssRow> RssChildren(const RssCatalogue& catalogue, std::string_view identity) {
  std::vector<RssRow> rows;
  const XMLElement* category = Find(catalogue, identity);
  if (category == nullptr) return rows;
  for (const XMLElement* child = category->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    rows.push_back(RowOf(*child));
  }
  return rows;
}

std::vector<RssRow> SubscribedRss(const RssCatalogue& catalogue) {
  std::vector<RssRow> rows;
  EachElement(catalogue, [&rows](const XMLElement& element) {
    if (Attribute(element, "subscribed") == "1") rows.push_back(RowOf(element));
    return true;
  });
  return rows;
}

bool RssOpens(const RssCatalogue& catalogue, std::string_view identity) {
  // Find would answer an empty identity with the root, so it is excluded here and in RssParent.
  const XMLElement* element = identity.empty() ? nullptr : Find(catalogue, identity);
  return element != nullptr && element->FirstChildElement() != nullptr;
}

std::string RssParent(const RssCatalogue& catalogue, std::string_view identity) {
  const XMLElement* element = identity.empty() ? nullptr : Find(catalogue, identity);
  return element != nullptr ? Attribute(*element, "parentid") : "";
}

RssStep SubscribeRss(const RssCatalogue& catalogue, const std::vector<std::string>& ticked,
                     WindowHandle window) {
  std::vector<std::string> list;
  // The event carries the whole list and not just the additions, so the feeds already subscribed
  // go in first.
  for (const RssRow& row : SubscribedRss(catalogue)) list.push_back(row.identity);
  bool added = false;
  for (const std::string& identity : ticked) {
    // Checking against the growing list also drops an identity ticked twice. With a and b
    // subscribed and b, c, c ticked, the event carries a, b, c.
    if (std::find(list.begin(), list.end(), identity) != list.end()) continue;
    list.push_back(identity);
    added = true;
  }
  if (!added) return Message(RssMessage::kNoSelection);
  return RssStep{RssMessage::kNone, std::make_unique<EventUpdateRss>(std::move(list), window)};
}

RssStep UpdateRss(std::vector<std::string> ticked, WindowHandle window) {
  return RssStep{RssMessage::kNone, std::make_unique<EventUpdateRss>(std::move(ticked), window)};
}

RssStep CreateOwnFeed(std::string_view name, std::string_view address, WindowHandle window) {
  if (OnlyBlanks(name)) return Message(RssMessage::kNameWrong);
  // A longer address would reach the service cut short, as another feed.
  if (!StartsWithHttp(address) || address.size() > kOwnFeedAddressBytes) {
    return Message(RssMessage::kAddressWrong);
  }
  std::string cut(name.substr(0, Utf8CutBefore(name, kOwnFeedNameBytes)));
  return RssStep{RssMessage::kNone,
                 std::make_unique<EventCreateRss>(std::move(cut), std::string(address), window)};
}

RssStep DownloadRss(WindowHandle window) {
  return RssStep{RssMessage::kNone, std::make_unique<EventFetchRss>(window)};
}

// Updating, subscribing and adding an own feed share their messages; the limit code has a meaning
// of its own only for these three, while a download knows just success or failure.
RssMessage RssResultMessage(RssOperation operation, Result code) {
  if (operation == RssOperation::kDownload) {
    return code == S_OK ? RssMessage::kDownloaded : RssMessage::kDownloadFailed;
  }
  if (code == S_OK) return RssMessage::kSubscribed;
  return code == E_RSS_LIMIT ? RssMessage::kOverLimit : RssMessage::kSubscribeFailed;
}

}  // namespace orv
