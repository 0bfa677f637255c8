// The procedures of the RSS screens, which a command line can run as well:
// the catalogue's rows as plain records, the subscribe and update lists,
// the checks of a feed of the user's own, and the message each result
// gives. Plain records in, a message or the event to hand to the engine
// out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/RssCatalogue.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

// What an own feed's fields take.
constexpr std::size_t kOwnFeedNameBytes = 40;
constexpr std::size_t kOwnFeedAddressBytes = 128;

// One element of the catalogue as a row shows it.
struct RssRow {
  std::string identity;
  std::string name;
  std::string parentId;
  bool subscribed = false;
  bool category = false;  // a nonzero `type`
  int children = 0;       // the element's own children
};

enum class RssMessage {
  kNone,
  kNoSelection,
  kNothingSubscribed,  // the my-subscriptions view would be empty
  kNameWrong,
  kAddressWrong,
  // Results.
  kSubscribed,
  kOverLimit,  // the service's subscription limit (424)
  kSubscribeFailed,
  kDownloaded,
  kDownloadFailed,
};

// A message, or the event that carries the change (never both).
struct RssStep {
  RssMessage message = RssMessage::kNone;
  std::unique_ptr<IEvent> event;
};

// The children of the category `identity` (empty: the top level), in
// document order; nothing when there is no such category.
std::vector<RssRow> RssChildren(const RssCatalogue& catalogue, std::string_view identity);
// Every subscribed element of the whole catalogue, children before their
// parent, in document order.
std::vector<RssRow> SubscribedRss(const RssCatalogue& catalogue);
// Whether the element `identity` has children (a row that opens).
bool RssOpens(const RssCatalogue& catalogue, std::string_view identity);
// The category above `identity`: its `parentid`, empty for the top level
// (also when there is no such element).
std::string RssParent(const RssCatalogue& catalogue, std::string_view identity);

// Subscribe: every feed subscribed anywhere, then each of `ticked` not yet
// among them. Nothing new: kNoSelection and no event.
RssStep SubscribeRss(const RssCatalogue& catalogue, const std::vector<std::string>& ticked,
                     WindowHandle window);
// Update: exactly the feeds still ticked (possibly none).
RssStep UpdateRss(std::vector<std::string> ticked, WindowHandle window);
// A feed of the user's own: a name that is not only blanks and an
// "http://" address (any case) of at most kOwnFeedAddressBytes; the name is
// cut to kOwnFeedNameBytes at a character boundary.
RssStep CreateOwnFeed(std::string_view name, std::string_view address, WindowHandle window);
// The download of the catalogue.
RssStep DownloadRss(WindowHandle window);

enum class RssOperation { kUpdate, kSubscribe, kAddOwnFeed, kDownload };
RssMessage RssResultMessage(RssOperation operation, Result code);

}  // namespace orv
