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
// What the budget holds for a body at least; beyond, the hold doubles, so
// the body's buffer grows as often as it would by itself.
constexpr std::size_t kFirstBodyHold = 64 * 1024;
constexpr std::size_t kReadPiece = 16384;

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
      startMs_(Clock().SteadyMs()),
      place_(loop.unfinished().None()) {}

void HttpConnection::Begin(std::string received) {
  Register();
  place_ = loop_.unfinished().Add(this);
  reader_.Buffer() = std::move(received);
  OnBytes();
  if (Take()) OnReadable();
}

void HttpConnection::Finished() {
  loop_.unfinished().Remove(place_);
  place_ = loop_.unfinished().None();
}

void HttpConnection::OnBytes() {
  const std::int64_t now = Clock().SteadyMs();
  std::int64_t deadline = now + limits_.idleMs;
  Due due = Due::kIdle;
  const auto bound = [&](std::int64_t limit, Due why) {
    if (limit >= deadline) return;
    deadline = limit;
    due = why;
  };
  if (stage_ == Stage::kHead && reader_.Buffered() != 0) {
    if (firstByteMs_ < 0) firstByteMs_ = now;
    bound(firstByteMs_ + limits_.headMs, Due::kHead);
  }
  if (stage_ == Stage::kBody && limits_.minBodyBytesPerSecond != 0) {
    // The time by which the bytes there are fall below the rate.
    const auto covered =
        static_cast<std::int64_t>(reader_.Buffered() * 1000 / limits_.minBodyBytesPerSecond);
    bound(bodyStartMs_ + limits_.bodyGraceMs + covered, Due::kRate);
  }
  bound(startMs_ + limits_.requestMs, Due::kRequest);
  due_ = due;
  SetDeadline(deadline);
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
    stage_ = Stage::kBody;
    bodyStartMs_ = Clock().SteadyMs();
    OnBytes();
  }
  if (stage_ != Stage::kBody) return false;
  if (!HoldBody()) return false;
  if (reader_.Body(length_, request_.body, failure) == ReadState::kMore) return true;
  Dispatch();
  return false;
}

bool HttpConnection::HoldBody() {
  const std::size_t needed = std::min(length_, reader_.Buffered() + kReadPiece);
  const std::size_t held = hold_.Bytes();
  if (held >= needed) return true;
  const std::size_t wanted = std::min(length_, std::max({needed, 2 * held, kFirstBodyHold}));
  if (!hold_.Grow(wanted - held)) {
    if (wanted == needed || !hold_.Grow(needed - held)) {
      Refuse(needed - held);
      return false;
    }
  }
  reader_.Buffer().reserve(hold_.Bytes());
  return true;
}

HttpFailure HttpConnection::TimedOut() const {
  const std::int64_t now = Clock().SteadyMs();
  switch (due_) {
    case Due::kHead:
      return {408, "http: time-out while reading the request head: not complete " +
                       std::to_string(limits_.headMs) + " ms after its first byte"};
    case Due::kRate:
      return {408, "http: body slower than " + std::to_string(limits_.minBodyBytesPerSecond) +
                       " bytes/s: " + std::to_string(reader_.Buffered()) + " of " +
                       std::to_string(length_) + " bytes in " + std::to_string(now - bodyStartMs_) +
                       " ms"};
    case Due::kIdle:
    case Due::kRequest:
      break;
  }
  return reader_.Ended(StreamEnd::kTimeout);
}

void HttpConnection::OnTime() {
  if (stage_ == Stage::kHead || stage_ == Stage::kBody) {
    Fail(TimedOut());
  } else {
    Close();  // the answer could not be written in time
  }
}

void HttpConnection::GiveWay() {
  context_.log.Fault(Peer(), "http: unfinished request closed after " +
                                 std::to_string(Clock().SteadyMs() - startMs_) +
                                 " ms to make room for a new connection");
  WriteNow(HttpError(503));
  Close();
}

void HttpConnection::OnClosed() { Finished(); }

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
  Finished();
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
  Finished();
  stage_ = Stage::kSending;
  SetDeadline(Clock().SteadyMs() + limits_.idleMs);
  Write(answer);
}

void HttpConnection::OnSent() { CloseAfterAnswer(kLingerMs); }

}  // namespace orv::service
