// fuzz_tunnel: arbitrary bytes as what the service (or the WAP gateway's
// proxy) sends on the push tunnel. The tunnel's line cutter splits them;
// the first line is also read as the proxy's reply to CONNECT, and every
// whole line is classified and turned into the event its keyword asks for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/TunnelLine.h"
#include "platform/LogSink.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::TunnelLineCutter cutter;
  bool first = true;
  for (std::size_t at = 0; at < size; ++at) {
    if (!cutter.Feed(static_cast<char>(data[at]))) continue;
    const orv::TunnelLineCutter::Piece& piece = cutter.piece();
    if (piece.text.size() > orv::TunnelLineCutter::kLimit) __builtin_trap();
    if (piece.text.find('\n') != std::string::npos) __builtin_trap();
    if (piece.wholeLine && !piece.complete) __builtin_trap();
    if (first) {
      // The proxy's reply line as the connection reads it: without the
      // carriage return before its line feed.
      std::string reply = piece.text;
      if (piece.complete && !reply.empty() && reply.back() == '\r') reply.pop_back();
      if (orv::IsConnectEstablished(reply) && reply.rfind("HTTP/1.", 0) != 0) __builtin_trap();
      first = false;
    }
    if (!piece.wholeLine) continue;
    const orv::TunnelLine kind = orv::ClassifyTunnelLine(piece.text);
    if (kind != orv::TunnelLine::kUnknown && piece.text.size() > 13) __builtin_trap();
    orv::FetchEventFor(kind);
  }
  return 0;
}
