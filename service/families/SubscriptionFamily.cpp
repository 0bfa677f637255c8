#include "service/families/SubscriptionFamily.h"

#include <map>
#include <string>
#include <vector>

#include "base/XmlElements.h"
#include "platform/UrlText.h"
#include "service/base/Credentials.h"
#include "service/base/ServiceCodes.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Keywords.h"
#include "service/families/Payload.h"

namespace orv::service {
namespace {

using tinyxml2::XMLElement;

constexpr std::size_t kMaxFeedNameBytes = 128;
constexpr std::size_t kMaxFeedAddressBytes = 1024;
constexpr char kWeather[] = "1";
constexpr char kNews[] = "2";

using Children = std::map<std::int64_t, std::vector<const RssItem*>>;

void WriteItem(XMLElement* element, const RssItem& item) {
  element->SetAttribute("identity", std::to_string(item.id).c_str());
  element->SetAttribute("name", item.name.c_str());
  element->SetAttribute("type", item.category ? 1 : 0);
  if (item.parent != 0) element->SetAttribute("parentid", std::to_string(item.parent).c_str());
  element->SetAttribute("subscribed", item.subscribed ? 1 : 0);
}

// The items below `parent` as `rss` elements under `element`. `depth`
// bounds the nesting even should the table hold a cycle.
void WriteChildren(XMLElement* element, const Children& children, std::int64_t parent, int depth) {
  const auto found = children.find(parent);
  if (found == children.end() || depth > kMaxCategoryDepth + 1) return;
  for (const RssItem* item : found->second) {
    XMLElement* child = element->InsertNewChildElement("rss");
    WriteItem(child, *item);
    WriteChildren(child, children, item->id, depth + 1);
  }
}

Result Subscribed(ServiceContext& context, const MxmlCall& call, const std::string& what) {
  context.log.Info(CallName(call) + " " + call.user + ": " + what);
  Announce(context, call.user, kRssKeyword);
  return S_OK;
}

// Takes one `newsflash` element's values; other identities are ignored.
bool ReadNewsFlash(const XMLElement* element, NewsFlashChoice& choice) {
  const std::string identity = AttributeText(element, "identity");
  if (identity == kWeather) {
    ReadOptionalText(element, "subidentity", choice.city);
    return ValidCityCode(choice.city) &&
           ReadFlagAttribute(element, "subscribed", choice.weather) != AttributeRead::kInvalid;
  }
  if (identity == kNews) {
    return ReadFlagAttribute(element, "subscribed", choice.news) != AttributeRead::kInvalid;
  }
  return true;
}

}  // namespace

bool ValidFeedName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxFeedNameBytes && !HasControlCharacter(name);
}

bool ValidFeedAddress(std::string_view address) {
  return IsWebUrl(address, WebSchemes::kHttpOrHttps, kMaxFeedAddressBytes);
}

Result HandleFetchRss(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<RssItem> items;
  const Result read = context.store.rss().Items(call.user, items);
  if (read != S_OK) return read;
  Children children;
  for (const RssItem& item : items) children[item.parent].push_back(&item);
  const auto top = children.find(0);
  if (top == children.end()) return S_OK;
  for (const RssItem* item : top->second) {
    XMLElement* element = reply.AddElement("rss");
    WriteItem(element, *item);
    WriteChildren(element, children, item->id, 2);
  }
  return S_OK;
}

Result HandleCreateRss(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  const XMLElement* element = call.payload->FirstChildElement("rss");
  if (element == nullptr) return Breach(context, call, "rss");
  RssItem feed;
  feed.name = AttributeText(element, "name");
  feed.address = AttributeText(element, "address");
  if (!ValidFeedName(feed.name) || !ValidFeedAddress(feed.address)) {
    return Refuse(context, call, call.user, "not a feed name and an http or https address",
                  kErrorBadRequest);
  }
  const Result added = context.store.rss().AddOwnFeed(call.user, feed);
  if (added == E_RSS_LIMIT) {
    return Refuse(context, call, call.user, "subscription limit reached", added);
  }
  if (added != S_OK) return added;
  reply.AddElement("identity")->SetAttribute("value", std::to_string(feed.id).c_str());
  return Subscribed(context, call, "own feed " + std::to_string(feed.id) + " added");
}

// Identities that name no feed the user sees are left out.
Result HandleUpdateRss(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  std::vector<std::int64_t> ids;
  std::size_t unreadable = 0;
  for (const XMLElement* element = call.payload->FirstChildElement("rss"); element != nullptr;
       element = element->NextSiblingElement("rss")) {
    std::int64_t id = 0;
    if (ParseIdentity(AttributeText(element, "identity"), id)) {
      ids.push_back(id);
    } else {
      ++unreadable;
    }
  }
  std::size_t ignored = 0;
  const Result subscribed = context.store.rss().Subscribe(call.user, ids, ignored);
  if (subscribed == E_RSS_LIMIT) {
    return Refuse(context, call, call.user, "subscription limit reached", subscribed);
  }
  if (subscribed != S_OK) return subscribed;
  return Subscribed(context, call,
                    "subscriptions set (" + std::to_string(unreadable + ignored) + " ignored)");
}

Result HandleFetchNewsFlash(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  NewsFlashChoice choice;
  const Result read = context.store.newsFlash().Get(call.user, choice);
  if (read != S_OK) return read;
  XMLElement* weather = reply.AddElement("newsflash");
  weather->SetAttribute("identity", kWeather);
  weather->SetAttribute("subidentity", choice.city.c_str());
  weather->SetAttribute("subscribed", choice.weather ? 1 : 0);
  XMLElement* news = reply.AddElement("newsflash");
  news->SetAttribute("identity", kNews);
  news->SetAttribute("subscribed", choice.news ? 1 : 0);
  return S_OK;
}

Result HandleUpdateNewsFlash(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  NewsFlashChoice choice;
  const Result read = context.store.newsFlash().Get(call.user, choice);
  if (read != S_OK) return read;
  for (const XMLElement* element = call.payload->FirstChildElement("newsflash"); element != nullptr;
       element = element->NextSiblingElement("newsflash")) {
    if (!ReadNewsFlash(element, choice)) {
      return Refuse(context, call, call.user, "not a city code of 1 to 8 digits or a flag",
                    kErrorBadRequest);
    }
  }
  const Result stored = context.store.newsFlash().Put(call.user, choice);
  if (stored != S_OK) return stored;
  context.log.Info(CallName(call) + " " + call.user + ": news flash changed");
  Announce(context, call.user, kNewsFlashKeyword);
  return S_OK;
}

}  // namespace orv::service
