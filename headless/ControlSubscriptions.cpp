// The control commands of the subscription screens: the RSS catalogue,
// subscribe and unsubscribe, a feed of the user's own (app/RssEditing),
// and the news flash (app/NewsFlashEditing).
#include <algorithm>

#include "app/NewsFlashEditing.h"
#include "app/RssEditing.h"
#include "headless/ControlHandlers.h"
#include "headless/ControlSupport.h"

namespace orv::control {
namespace {

// Every element of the catalogue, each before its children.
std::vector<RssRow> AllRss(const RssCatalogue& catalogue) {
  std::vector<RssRow> all;
  std::vector<RssRow> pending = RssChildren(catalogue, "");
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    RssRow row = std::move(pending.back());
    pending.pop_back();
    if (row.children > 0) {
      std::vector<RssRow> children = RssChildren(catalogue, row.identity);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    all.push_back(std::move(row));
  }
  return all;
}

const RssRow* FindRow(const std::vector<RssRow>& rows, const std::string& identity) {
  const auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const RssRow& row) { return row.identity == identity; });
  return found == rows.end() ? nullptr : &*found;
}

// The service's answer to a change of the subscriptions.
Reply SubscriptionReply(const std::optional<Result>& report, const std::string& done) {
  if (report && *report == E_RSS_LIMIT) {
    return Reply::Failed(kExitService, "the service's limit of subscribed feeds is reached");
  }
  return ReportReply(report, done, "the subscription failed");
}

Reply ListRss(Context& context) {
  const auto report =
      context.RunEvent([](WindowHandle window) { return DownloadRss(window).event; });
  if (!report || *report != S_OK) {
    return ReportReply(report, "", "the RSS catalogue could not be downloaded");
  }
  Reply reply = Reply::Done();
  for (const RssRow& row : AllRss(*context.app().GetSettings().Lock()->catalogue)) {
    reply.AddRow({Reply::TextValue("identity", row.identity),
                  Reply::TextValue("parent", row.parentId),
                  Reply::TextValue("kind", row.children > 0 || row.category ? "category" : "feed"),
                  Reply::TextValue("subscribed", YesNo(row.subscribed)),
                  Reply::TextValue("name", row.name)});
  }
  return reply;
}

Reply SubscribeFeeds(Context& context, const std::vector<std::string>& identities) {
  if (identities.empty()) return UsageReply("subscribe needs the identity of a feed (rss list)");
  std::unique_ptr<IEvent> event;
  {
    auto s = context.app().GetSettings().Lock();
    const std::vector<RssRow> all = AllRss(*s->catalogue);
    for (const std::string& identity : identities) {
      const RssRow* row = FindRow(all, identity);
      if (row == nullptr || row->children > 0) {
        return Reply::Failed(kExitRefused, "no feed " + identity + " in the catalogue (rss list)");
      }
    }
    RssStep step = SubscribeRss(*s->catalogue, identities, 0);
    if (step.event == nullptr) return Reply::Done("the feeds are subscribed already");
  }
  const auto report = context.RunEvent([&](WindowHandle window) {
    return SubscribeRss(*context.app().GetSettings().Lock()->catalogue, identities, window).event;
  });
  return SubscriptionReply(report, "subscribed");
}

Reply UnsubscribeFeeds(Context& context, const std::vector<std::string>& identities) {
  if (identities.empty()) return UsageReply("unsubscribe needs the identity of a feed (rss list)");
  std::vector<std::string> kept;
  for (const RssRow& row : SubscribedRss(*context.app().GetSettings().Lock()->catalogue)) {
    kept.push_back(row.identity);
  }
  for (const std::string& identity : identities) {
    const auto found = std::find(kept.begin(), kept.end(), identity);
    if (found == kept.end()) {
      return Reply::Failed(kExitRefused, "feed " + identity + " is not subscribed (rss list)");
    }
    kept.erase(found);
  }
  const auto report =
      context.RunEvent([&kept](WindowHandle window) { return UpdateRss(kept, window).event; });
  return SubscriptionReply(report, "unsubscribed");
}

Reply AddOwnFeed(Context& context, const std::vector<std::string>& words) {
  if (words.size() != 2) return UsageReply("add needs NAME and URL");
  const RssStep checked = CreateOwnFeed(words[0], words[1], 0);
  if (checked.message == RssMessage::kNameWrong) {
    return Reply::Failed(kExitRefused, "the name is empty or only blanks; please check");
  }
  if (checked.message == RssMessage::kAddressWrong) {
    return Reply::Failed(kExitRefused, "the address begins with http:// and has at most " +
                                           std::to_string(kOwnFeedAddressBytes) + " bytes");
  }
  const auto report = context.RunEvent(
      [&words](WindowHandle window) { return CreateOwnFeed(words[0], words[1], window).event; });
  return SubscriptionReply(report, "the feed is added and subscribed");
}

const std::vector<Setting<NewsFlashChoice>>& NewsFlashKeys() {
  static const std::vector<Setting<NewsFlashChoice>> keys = {
      {"weather", "yes or no",
       [](const std::string& v, NewsFlashChoice& c) { return ParseYesNo(v, c.weather); }},
      {"city", "the area code of a city of the weather table (010 is Beijing)",
       [](const std::string& v, NewsFlashChoice& c) {
         if (!IsNewsFlashCity(v)) return false;
         c.cityCode = v;
         return true;
       }},
      {"news", "yes or no",
       [](const std::string& v, NewsFlashChoice& c) { return ParseYesNo(v, c.news); }},
  };
  return keys;
}

}  // namespace

Reply RunRss(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  const std::string verb = words.empty() ? "" : words[0];
  const std::vector<std::string> rest(words.begin() + (words.empty() ? 0 : 1), words.end());
  if (verb == "list" && rest.empty()) return ListRss(context);
  if (verb == "subscribe") return SubscribeFeeds(context, rest);
  if (verb == "unsubscribe") return UnsubscribeFeeds(context, rest);
  if (verb == "add") return AddOwnFeed(context, rest);
  return UsageReply("expected list, subscribe ID..., unsubscribe ID... or add NAME URL");
}

Reply RunNewsFlash(Context& context, const Arguments& arguments) {
  const std::vector<std::string>& words = arguments.words;
  const bool show = words.size() == 1 && words[0] == "show";
  if (!show && (words.empty() || words[0] != "set")) {
    return UsageReply("expected show, or set KEY=VALUE...");
  }
  const NewsFlashSubscription stored = context.app().GetSettings().Lock()->newsFlash;
  if (show) {
    Reply reply = Reply::Done();
    reply.Flag("weather", stored.weatherSubscribed)
        .Text("city", stored.weatherCity)
        .Flag("news", stored.newsSubscribed);
    return reply;
  }
  NewsFlashChoice choice{stored.weatherSubscribed, stored.weatherCity, stored.newsSubscribed};
  if (auto wrong = ApplySettings({words.begin() + 1, words.end()}, NewsFlashKeys(), choice)) {
    return *wrong;
  }
  if (ChangeNewsFlash(stored, choice, 0) == nullptr) return Reply::Done("nothing changed");
  const auto report = context.RunEvent(
      [&](WindowHandle window) { return ChangeNewsFlash(stored, choice, window); });
  return ReportReply(report, "changed", "the change failed");
}

}  // namespace orv::control
