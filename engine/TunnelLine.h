// The notification lines of the push tunnel: which keyword a line is. The
// keep-alive's answer names changes with the same keywords, one per
// element, and reads them here too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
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

// Classifies a line without its line feed (or a keep-alive element's
// text). A keyword must be the whole line; letters are compared without
// regard to case, so "message" is kMessage while "MESSAGE\r" and
// " MESSAGE" are kUnknown.
TunnelLine ClassifyTunnelLine(std::string_view line);

// The fetch that a keyword asks for, without a window: a mail list of
// priority 2 for kMessage, the matching download for the other keywords;
// null for the lines that post no event (keep-alive, ERROR, DESTROY,
// unknown lines).
std::unique_ptr<IEvent> FetchEventFor(TunnelLine kind);

// Cuts what the service sends on the tunnel into pieces as the tunnel
// thread reads it, byte by byte: a piece ends at a line feed (which is not
// kept; a carriage return before it stays, so "MESSAGE\r" is no keyword) or
// after kLimit bytes. Only a piece that is a whole line is a line to act
// on: the pieces of a longer line, also the tail that ends in its line
// feed, are not.
class TunnelLineCutter {
 public:
  static constexpr std::size_t kLimit = 128;

  struct Piece {
    std::string text;
    bool complete = false;   // ended by a line feed
    bool wholeLine = false;  // a line of at most kLimit bytes, to act on
  };

  // Takes the next byte; true when it ends a piece, which piece() then
  // holds until the next byte comes.
  bool Feed(char byte);
  const Piece& piece() const { return piece_; }

 private:
  Piece piece_;
  std::string next_;
  bool insideLongLine_ = false;
};

// Whether the WAP gateway proxy's first reply line (without its line end)
// accepts the CONNECT: a status line "HTTP/1.x 200", optionally followed by
// a blank and a reason. Any other line, even one that holds "200"
// elsewhere, refuses it.
bool IsConnectEstablished(std::string_view statusLine);

}  // namespace orv
