// The notification lines of the push tunnel: which keyword a line is.
#pragma once

#include <memory>
#include <string_view>

#include "events/IEvent.h"

namespace orv {

enum class TunnelLine {
  kKeepAlive,  // the empty line
  kMessage,
  kConfiguration,
  kFilter,
  kAccount,
  kAccountStatus,
  kRss,
  kNewsFlash,
  kError,
  kDestroy,
  kUnknown,
};

// Classifies a line without its line feed. A keyword must be the whole
// line; letters are compared without regard to case, so "message" is
// kMessage while "MESSAGE\r" and " MESSAGE" are kUnknown.
TunnelLine ClassifyTunnelLine(std::string_view line);

// The fetch that a keyword asks for, without a window: a mail list of
// priority 2 for kMessage, the matching download for the other keywords;
// null for the lines that post no event (keep-alive, ERROR, DESTROY,
// unknown lines).
std::unique_ptr<IEvent> FetchEventFor(TunnelLine kind);

// Whether the WAP gateway proxy's first reply line (without its line end)
// accepts the CONNECT: a status line "HTTP/1.x 200", optionally followed by
// a blank and a reason. Any other line, even one that holds "200"
// elsewhere, refuses it.
bool IsConnectEstablished(std::string_view statusLine);

}  // namespace orv
