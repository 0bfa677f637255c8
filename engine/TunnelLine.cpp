/*
 * Turns the bytes of the push tunnel into decisions. TunnelLineCutter::Feed gathers bytes into
 * pieces, ClassifyTunnelLine matches a whole line against a keyword table, and FetchEventFor maps
 * the resulting kind to an event to post. IsConnectEstablished stands apart: it judges the proxy's
 * reply before notification lines are read. The cutter keeps state from byte to byte; the other
 * functions depend on their arguments alone.
 */
#include "engine/TunnelLine.h"

#include <array>
#include <utility>

#include "events/Events.h"

namespace orv {
namespace {

// Keywords must be written in upper case here, because SameLetters folds the line but not the
// keyword.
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
  // The length test keeps keyword[i] in range and tells "ACCOUNT" from "ACCOUNTSTATUS" whatever
  // their order in the table.
  if (line.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (Upper(line[i]) != keyword[i]) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

bool TunnelLineCutter::Feed(char byte) {
  const bool lineFeed = byte == '\n';
  if (!lineFeed) next_.push_back(byte);
  // The 128th byte closes a piece without waiting for the line feed. A line of 127 bytes is
  // therefore still whole, while one of 128 gives an incomplete piece and then an empty one for
  // its line feed.
  if (!lineFeed && next_.size() < kLimit) return false;
  piece_.text.swap(next_);
  next_.clear();
  piece_.complete = lineFeed;
  // insideLongLine_ still describes the previous piece here, so it must be read before the next
  // statement updates it.
  piece_.wholeLine = lineFeed && !insideLongLine_;
  insideLongLine_ = !lineFeed;
  return true;
}

bool IsConnectEstablished(std::string_view statusLine) {
  constexpr std::string_view kVersion = "HTTP/1.";
  constexpr std::string_view kStatus = " 200";
  // The shortest accepted line has 7 + 1 + 4 = 12 characters; the test keeps the index and the
  // substr below in range.
  if (statusLine.size() < kVersion.size() + 1 + kStatus.size()) return false;
  if (statusLine.substr(0, kVersion.size()) != kVersion) return false;
  if (!IsDigit(statusLine[kVersion.size()])) return false;
  const std::string_view rest = statusLine.substr(kVersion.size() + 1);
  if (rest.substr(0, kStatus.size()) != kStatus) return false;
  // "HTTP/1.1 200" and "HTTP/1.0 200 OK" pass, while "HTTP/1.1 2000" fails here.
  return rest.size() == kStatus.size() || rest[kStatus.size()] == ' ';
}

}  // namespace orv
