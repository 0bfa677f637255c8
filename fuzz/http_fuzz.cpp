// fuzz_http: arbitrary bytes as what a client sends the service port. The
// first byte chooses the piece size in which the HTTP reader gets the rest;
// a head that passes the head rules has its cookie looked up, its body's
// decoding cost estimated and, when it is a container, its envelope read.
// The same bytes also go through the tunnel's request-line parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/families/MxmlEnvelope.h"
#include "service/net/HttpReader.h"
#include "service/net/RequestCost.h"
#include "service/net/ServiceHead.h"
#include "service/net/SessionCheck.h"
#include "service/net/TunnelRequest.h"
#include "transport/Container.h"
#include "transport/StreamBuffer.h"

namespace {

using orv::service::HttpFailure;
using orv::service::ReadState;

void ReadBody(const std::string& body) {
  orv::service::DecodingCost(body);
  orv::StreamBuffer reader(2048);
  if (reader.Write(body.data(), static_cast<int>(body.size())) != static_cast<int>(body.size())) {
    return;
  }
  orv::Response container;
  if (orv::readContainer(reader, container) != orv::S_OK) return;
  orv::service::MxmlCall call;
  std::string fault;
  (void)orv::service::ReadEnvelope(container.document, call, fault);  // any answer will do
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = data[0] == 0 ? 1 : data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string sessionId;
  std::string fault;
  // Any answer will do: the target looks for crashes, not for answers.
  (void)orv::service::ParseTunnelRequest(input.substr(0, input.find('\n')), sessionId, fault);

  orv::service::HttpLimits limits;
  limits.maxBodyBytes = 1 << 20;
  orv::service::HttpReader reader(limits);
  orv::service::HttpRequest request;
  HttpFailure failure;
  std::string head;
  std::size_t at = 0;
  ReadState state = ReadState::kMore;
  while (state == ReadState::kMore && at < input.size()) {
    const std::size_t wanted = reader.Wanted();
    const std::size_t take = std::min({piece, wanted, input.size() - at});
    reader.Buffer().append(input.substr(at, take));
    at += take;
    state = reader.Head(head, failure);
  }
  if (state != ReadState::kDone) {
    reader.Ended(orv::service::StreamEnd::kClosed);
    return 0;
  }
  std::size_t length = 0;
  if (!orv::service::ParseHttpHead(head, limits, request, failure) ||
      !orv::service::CheckServiceHead(request, limits, length, failure)) {
    return 0;
  }
  (void)orv::service::FindSessionCookie(request, sessionId);  // any answer will do
  reader.Buffer().append(input.substr(at));
  if (reader.Body(length, request.body, failure) != ReadState::kDone) {
    reader.Ended(orv::service::StreamEnd::kClosed);
    return 0;
  }
  ReadBody(request.body);
  return 0;
}
