#include "engine/TunnelLine.h"

#include <array>
#include <utility>

#include "events/Events.h"

namespace orv {
namespace {

constexpr std::array<std::pair<std::string_view, TunnelLine>, 9> kKeywords{{
    {"MESSAGE", TunnelLine::kMessage},
    {"CONFIGURATION", TunnelLine::kConfiguration},
    {"FILTER", TunnelLine::kFilter},
    {"ACCOUNT", TunnelLine::kAccount},
    {"ACCOUNTSTATUS", TunnelLine::kAccountStatus},
    {"RSS", TunnelLine::kRss},
    {"NEWSFLASH", TunnelLine::kNewsFlash},
    {"ERROR", TunnelLine::kError},
    {"DESTROY", TunnelLine::kDestroy},
}};

// ASCII only: the keywords are ASCII, and bytes above 0x7F never fold.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view line, std::string_view keyword) {
  if (line.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (Upper(line[i]) != keyword[i]) return false;
  }
  return true;
}

}  // namespace

TunnelLine ClassifyTunnelLine(std::string_view line) {
  if (line.empty()) return TunnelLine::kKeepAlive;
  for (const auto& [keyword, kind] : kKeywords) {
    if (SameLetters(line, keyword)) return kind;
  }
  return TunnelLine::kUnknown;
}

std::unique_ptr<IEvent> FetchEventFor(TunnelLine kind) {
  switch (kind) {
    case TunnelLine::kMessage:
      return std::make_unique<EventListEmail>(kPriorityPushedList);
    case TunnelLine::kConfiguration:
      return std::make_unique<EventFetchSyncConfig>();
    case TunnelLine::kFilter:
      return std::make_unique<EventFetchFilter>();
    case TunnelLine::kAccount:
      return std::make_unique<EventFetchAccount>();
    case TunnelLine::kAccountStatus:
      return std::make_unique<EventFetchAccountStatus>();
    case TunnelLine::kRss:
      return std::make_unique<EventFetchRss>();
    case TunnelLine::kNewsFlash:
      return std::make_unique<EventFetchNewsFlash>();
    case TunnelLine::kKeepAlive:
    case TunnelLine::kError:
    case TunnelLine::kDestroy:
    case TunnelLine::kUnknown:
      break;
  }
  return nullptr;
}

}  // namespace orv
