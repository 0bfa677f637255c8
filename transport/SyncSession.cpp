#include "transport/SyncSession.h"

#include <cstring>
#include <new>

#include "base/Log.h"
#include "transport/Container.h"
#include "transport/HttpRequest.h"
#include "transport/Limits.h"
#include "transport/NetworkBearer.h"

namespace orv {

SyncSession::SyncSession(Settings& settings, SessionOptions options,
                         std::unique_ptr<ITunnel> tunnel)
    : settings_(settings),
      options_(std::move(options)),
      tunnel_(std::move(tunnel)),
      traffic_(settings) {}

SyncSession::~SyncSession() {
  if (socket_) {
    {
      CEMutexGuard guard(lock_);
      Abandon();
    }
    socket_->Close();
    socket_.reset();
  }
  if (tunnel_) tunnel_->Stop();
}

Result SyncSession::Initialize(IEngineObserver& observer) {
  try {
    socket_ = std::make_unique<Socket>(*this, options_.receiveWaitMs);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  observer_ = &observer;
  CEMutexGuard guard(lock_);
  state_ = kIdle;
  return S_OK;
}

SyncSession::Target SyncSession::ReadTarget() {
  auto s = settings_.Lock();
  return Target{s->user.server, s->user.port, s->system.connectType, s->sessionId};
}

// Under the lock: forgets the exchange's buffers (a later response is never
// appended to this one's).
void SyncSession::DropExchange() {
  body_.reset();
  header_.clear();
  headerSent_ = 0;
  assembler_.Reset();
}

// Under the lock: the running exchange ends without a report. The socket is
// shut down, never closed here: the I/O thread may be blocked on it.
void SyncSession::Abandon() {
  socket_->SetQuietClose();
  state_ = kIdle;
  DropExchange();
  socket_->Shutdown();
}

// Under the lock.
bool SyncSession::Cancelled(std::uint64_t run) {
  if (closed_) return true;
  if (run > cancelledRun_) return false;
  logText("请求已被取消，未发送");
  return true;
}

Result SyncSession::Send(Request& request, std::uint64_t run) {
  if (!socket_ || observer_ == nullptr) return E_FAIL;
  {
    CEMutexGuard guard(lock_);
    if (Cancelled(run)) return E_FAIL;
  }
  std::unique_ptr<StreamBuffer> body;
  const Result written = serialiseRequest(request, body, kMaxRequestBodyBytes);
  if (written != S_OK) return written;
  const Target target = ReadTarget();
  {
    CEMutexGuard guard(lock_);
    if (Cancelled(run)) return E_FAIL;  // cancelled while it was serialised
    DropExchange();
    run_ = run;
    operation_ = request.operation;
    header_ = BuildRequestHeader(target.host, target.port, target.sessionId, operation_,
                                 static_cast<std::size_t>(body->size()));
    body_ = std::move(body);
    state_ = kConnected;  // connecting; a cancel from now on ends the attempt
  }
  // Bearer and connection are set up without the session lock, so that a
  // cancel never waits for a slow connection.
  (void)EnsureNetwork(
      target.connectType);  // only notes the bearer; Connect reports a missing network
  Connect(target);
  return S_OK;
}

void SyncSession::Connect(const Target& target) {
  if (target.connectType == 0) {
    socket_->Connect(target.host, target.port);
  } else if (target.connectType == 1) {
    // The WAP gateway's proxy; the request line still names the service.
    socket_->Connect(options_.proxyHost, options_.proxyPort);
  } else {
    logNumber("session: no connection for the connect type ", target.connectType);
    OnError(E_SOCKET_CONN);
  }
}

// Under the lock: the next piece to send, from the header and then the
// body, at most one socket piece long; 0 when everything has gone.
int SyncSession::NextPiece(std::uint8_t* piece) {
  if (headerSent_ < header_.size()) {
    const std::size_t count =
        std::min<std::size_t>(header_.size() - headerSent_, Socket::kPieceSize);
    std::memcpy(piece, header_.data() + headerSent_, count);
    headerSent_ += count;
    return static_cast<int>(count);
  }
  const int count = body_ ? body_->Read(piece, Socket::kPieceSize) : 0;
  return count > 0 ? count : 0;
}

void SyncSession::OnConnected() {
  CEMutexGuard guard(lock_);
  traffic_.CountConnection();
  if (state_ != kConnected || !body_) {
    socket_->Shutdown();  // cancelled while connecting
    return;
  }
  std::uint8_t piece[Socket::kPieceSize];
  lastPiece_ = NextPiece(piece);
  state_ = kSending;
  socket_->Send(piece, lastPiece_);
}

void SyncSession::OnSent() {
  {
    CEMutexGuard guard(lock_);
    if (state_ != kSending) return;
    traffic_.CountSent(static_cast<std::uint64_t>(lastPiece_));
    std::uint8_t piece[Socket::kPieceSize];
    const int count = NextPiece(piece);
    if (count > 0) {
      lastPiece_ = count;
      socket_->Send(piece, count);
      return;
    }
    DropExchange();
    state_ = kAwaiting;
    socket_->StopSending();
    socket_->StartReceiving();
  }
  observer_->OnRequestSent();
}

void SyncSession::OnData(const std::uint8_t* bytes, int count) {
  std::unique_ptr<StreamBuffer> body;
  Result failure = S_OK;
  std::int32_t operation = 0;
  {
    CEMutexGuard guard(lock_);
    if (state_ == kIdle) return;
    traffic_.CountReceived(static_cast<std::uint64_t>(count));
    const ResponseAssembler::Progress progress = assembler_.Feed(bytes, count);
    if (progress == ResponseAssembler::Progress::kHeader ||
        progress == ResponseAssembler::Progress::kBody) {
      return;
    }
    if (state_ != kAwaiting) {
      assembler_.Reset();  // not awaited any more: dropped
      return;
    }
    state_ = kComplete;
    socket_->StopReceiving();
    failure = assembler_.failure();
    body = assembler_.TakeBody();
    assembler_.Reset();
    operation = operation_;
  }
  DeliverResponse(std::move(body), failure, operation);
}

// On the I/O thread, without the session lock: the engine may send the next
// request from inside OnResponse.
void SyncSession::DeliverResponse(std::unique_ptr<StreamBuffer> body, Result failure,
                                  std::int32_t operation) {
  Response response;
  response.operation = operation;
  if (body) {
    (void)readContainer(*body, response);  // it puts a failure into response.result as well
  } else {
    response.result = failure;
  }
  body.reset();
  socket_->Close();  // on its own I/O thread: ends the connection, no wait
  observer_->OnResponse(response);
}

void SyncSession::OnError(Result code) {
  {
    CEMutexGuard guard(lock_);
    if (state_ == kIdle) return;  // cancelled or disconnected: not reported
    logText("网络操作失败，释放发送、接收缓冲区");
    DropExchange();
    state_ = kIdle;
  }
  observer_->OnSessionError(code);
}

Result SyncSession::Cancel(std::uint64_t run) {
  if (!socket_) return S_OK;
  {
    CEMutexGuard guard(lock_);
    if (run > run_) {
      // Not sent yet: its Send is refused when it comes.
      if (run > cancelledRun_) cancelledRun_ = run;
      return S_OK;
    }
    if (run < run_) return S_OK;  // that exchange is over
    if (state_ == kComplete) return E_CANCEL_REFUSED;
    Abandon();
  }
  socket_->Close();  // joins the I/O thread, with no session lock held
  return S_OK;
}

void SyncSession::Close() {
  if (!socket_) return;
  {
    CEMutexGuard guard(lock_);
    closed_ = true;
    Abandon();
  }
  socket_->Refuse();  // also a connect that has not yet registered its attempt
  socket_->Close();   // joins the I/O thread, with no session lock held
}

void SyncSession::Disconnect() {
  if (socket_) {
    {
      CEMutexGuard guard(lock_);
      Abandon();
    }
    socket_->Close();
  }
  if (tunnel_) tunnel_->Stop();
  (void)HangUpDialConnections();  // there are no dial-up connections to fail on this system
}

void SyncSession::StartTunnel(ITunnelReceiver& receiver) {
  if (!tunnel_) return;
  std::string sessionId;
  {
    auto s = settings_.Lock();
    sessionId = s->sessionId.substr(0, kSessionIdMaxLength);
  }
  tunnel_->Start(receiver, sessionId);
}

void SyncSession::StopTunnel() {
  logText("StopTunnel");
  if (tunnel_) tunnel_->Stop();
}

}  // namespace orv
