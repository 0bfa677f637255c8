/*
 * Carries one connection through reading, answering and closing. ServeOne owns the connection and
 * lends its descriptor to the reader; then ownership moves on to Send, for the endpoint's answer
 * and for an HTTP error alike. Running out of memory is caught in the outermost function, so it
 * does not escape from the serving of this connection.
 */
#include "service/HttpConnection.h"

#include <new>

#include "platform/Clock.h"
#include "service/HttpReader.h"
#include "service/HttpReply.h"
#include "service/Linger.h"
#include "service/ServiceHead.h"
#include "service/SocketIo.h"

namespace orv::service {
namespace {

constexpr std::int64_t kLingerMs = 2000;

bool ReadRequest(HttpReader& reader, const HttpLimits& limits, HttpRequest& request,
                 HttpFailure& failure) {
  std::string head;
  std::size_t length = 0;
  // The order matters: parsing needs the head text, and ReadBody needs the length that
  // CheckServiceHead sets. The first step to fail skips the rest and leaves its reason in failure.
  return reader.ReadHead(head, failure) && ParseHttpHead(head, limits, request, failure) &&
         CheckServiceHead(request, limits, length, failure) &&
         reader.ReadBody(length, request.body, failure);
}

void Send(UniqueFd connection, const std::string& answer, const HttpLimits& limits,
          const StopSignal& stop) {
  // The answer gets a fresh time limit, independent of the time spent on the request.
  const std::int64_t deadline = Clock().SteadyMs() + limits.idleMs;
  if (WriteAll(connection.Get(), answer, stop, deadline) != IoStatus::kOk) return;
  CloseAfterAnswer(std::move(connection), stop, kLingerMs);
}

void ServeOne(UniqueFd connection, const std::string& peer, MxmlEndpoint& endpoint,
              const HttpLimits& limits, ServiceLog& log, const StopSignal& stop) {
  HttpReader reader(connection.Get(), stop, limits);
  HttpRequest request;
  HttpFailure failure;
  if (!ReadRequest(reader, limits, request, failure)) {
    // Text and status are separate signals: a socket error has text but status 0, so it is logged
    // and not answered; a stop has neither and ends silently.
    if (!failure.what.empty()) log.Fault(peer, failure.what);
    if (failure.status != 0) Send(std::move(connection), HttpError(failure.status), limits, stop);
    return;
  }
  Send(std::move(connection), endpoint.Answer(request, peer), limits, stop);
}

}  // namespace

void ServeHttpConnection(UniqueFd connection, const std::string& peer, MxmlEndpoint& endpoint,
                         const HttpLimits& limits, ServiceLog& log, const StopSignal& stop) {
  try {
    ServeOne(std::move(connection), peer, endpoint, limits, log, stop);
  } catch (const std::bad_alloc&) {
    // The connection was already moved into ServeOne, so nothing can be sent from here.
    log.Fault(peer, "internal: out of memory while serving the connection");
  }
}

}  // namespace orv::service
