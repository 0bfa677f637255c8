#include "service/net/HttpConnection.h"

#include <algorithm>
#include <new>

#include "platform/Clock.h"
#include "service/net/HttpReply.h"
#include "service/net/RequestCost.h"
#include "service/net/ServiceHead.h"
#include "service/net/SessionCheck.h"

namespace orv::service {
namespace {

constexpr std::int64_t kLingerMs = 2000;

}  // namespace

void HttpConnection::Serve(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket, std::string peer,
                           PortSlot slot, std::string received) {
  auto connection = std::make_shared<HttpConnection>(loop, endpoint, std::move(socket),
                                                     std::move(peer), std::move(slot));
  connection->Begin(std::move(received));
}

HttpConnection::HttpConnection(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket,
                               std::string peer, PortSlot slot)
    : HttpReadingConnection(loop, std::move(socket), std::move(peer), std::move(slot)),
      endpoint_(endpoint),
      hold_(loop.budget().Open()),
      requestDeadline_(Clock().SteadyMs() + limits_.requestMs) {}

void HttpConnection::Begin(std::string received) {
  Register();
  RestartIdleTime();
  reader_.Buffer() = std::move(received);
  if (Take()) OnReadable();
}

void HttpConnection::RestartIdleTime() {
  SetDeadline(std::min(Clock().SteadyMs() + limits_.idleMs, requestDeadline_));
}

bool HttpConnection::Take() {
  HttpFailure failure;
  if (stage_ == Stage::kHead) {
    std::string head;
    const ReadState state = reader_.Head(head, failure);
    if (state == ReadState::kMore) return true;
    if (state == ReadState::kFailed || !ParseHttpHead(head, limits_, request_, failure) ||
        !CheckServiceHead(request_, limits_, length_, failure)) {
      Fail(failure);
      return false;
    }
    if (!hold_.Grow(length_)) {
      Refuse(length_);
      return false;
    }
    stage_ = Stage::kBody;
  }
  if (stage_ != Stage::kBody) return false;
  if (reader_.Body(length_, request_.body, failure) == ReadState::kMore) return true;
  Dispatch();
  return false;
}

void HttpConnection::OnTime() {
  if (stage_ == Stage::kHead || stage_ == Stage::kBody) {
    Fail(reader_.Ended(StreamEnd::kTimeout));
  } else {
    Close();  // the answer could not be written in time
  }
}

void HttpConnection::Fail(const HttpFailure& failure) {
  if (!failure.what.empty()) context_.log.Fault(Peer(), failure.what);
  if (failure.status != 0) {
    Send(HttpError(failure.status));
  } else {
    Close();
  }
}

void HttpConnection::Refuse(std::size_t bytes) {
  context_.log.Fault(Peer(), loop_.budget().Refusal(bytes));
  Send(HttpError(503));
}

void HttpConnection::Dispatch() {
  const std::size_t cost = DecodingCost(request_.body);
  if (!hold_.Grow(cost)) return Refuse(cost);
  stage_ = Stage::kAnswering;
  SetDeadline(kNoDeadline);
  auto request = std::make_shared<HttpRequest>(std::move(request_));
  auto hold = std::make_shared<MemoryBudget::Hold>(std::move(hold_));
  std::string session;
  const bool withoutSession = !FindSessionCookie(*request, session);
  loop_.Offload(
      [&endpoint = endpoint_, request, hold, peer = Peer()]() mutable {
        std::string answer;
        try {
          answer = endpoint.Answer(*request, peer);
        } catch (const std::bad_alloc&) {
          answer = HttpError(500);
        }
        request.reset();
        hold->Release();
        return answer;
      },
      [self = std::static_pointer_cast<HttpConnection>(shared_from_this())](std::string answer) {
        if (self->IsOpen()) self->Send(answer);
      },
      withoutSession);
}

void HttpConnection::Send(const std::string& answer) {
  stage_ = Stage::kSending;
  SetDeadline(Clock().SteadyMs() + limits_.idleMs);
  Write(answer);
}

void HttpConnection::OnSent() { CloseAfterAnswer(kLingerMs); }

}  // namespace orv::service
