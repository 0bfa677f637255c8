#include "engine/TunnelWorker.h"

#include <exception>

#include "base/Log.h"
#include "engine/TunnelLine.h"
#include "engine/TunnelWatchdog.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "platform/Clock.h"
#include "platform/MessageRegistry.h"
#include "platform/UrlText.h"
#include "transport/Ipv4.h"

namespace orv {
namespace {

constexpr std::int64_t kSecondAttemptDelayMs = 15'000;
constexpr std::int64_t kKeepAliveDelayMs = 30'000;
constexpr std::int64_t kRestDelayMs = 120'000;
constexpr std::int64_t kAfterReadErrorMs = 100;
constexpr char kInnerLoopFailed[] = "TunnelHandler 二级循环出错 pSocket && pSocket->Valid() error ";

}  // namespace

TunnelWorker::TunnelWorker(Settings& settings, const TunnelOptions& options,
                           ITunnelReceiver& receiver, std::string sessionId)
    : settings_(settings),
      options_(options),
      receiver_(receiver),
      sessionId_(std::move(sessionId)),
      traffic_(settings),
      lastLine_(Clock().UtcNow()) {}

void TunnelWorker::Run() {
  try {
    RunLoop();
  } catch (const std::exception&) {
    // Out of memory or no thread for the watchdog: the tunnel ends and the
    // next login starts it again.
    connection_.Close();
    logText("Tunnel线程异常结束");
  }
  {
    // Reached after a normal end and after a caught exception alike, so AwaitQuiet does not wait
    // for a thread that has given up.
    std::lock_guard<std::mutex> guard(mutex_);
    finished_ = true;
    serving_ = false;
  }
  quiet_.notify_all();
}

void TunnelWorker::RunLoop() {
  logText("进入 TunnelHandler 主循环");
  Outcome outcome;
  {
    // The inner block destroys the watchdog, and so joins its thread, before PostLogin runs.
    TunnelWatchdog watchdog(connection_, lastLine_);
    watchdog.Start();
    outcome = Loop();
    connection_.Close();
  }  // the watchdog ends with its tunnel thread
  if (outcome == Outcome::kLoginNeeded) {
    PostLogin();
    return;
  }
  logNumber("进入 TunnelHandler 主循环出错退出 running:", Running() ? 1 : 0);
}

TunnelWorker::Outcome TunnelWorker::Loop() {
  // Counts attempts since the last recognised line; HandleLine resets it through the reference. At
  // 1 the loop connects at once, at 2 after 15 s. At 3 it waits, posts the keep-alive, rests and
  // skips connecting; the count is then 0, so the next pass connects at once.
  int failures = 0;
  while (Running()) {
    // A failed request or a broken read comes back here with the old connection still in place, so
    // each pass closes it first.
    connection_.Close();
    ++failures;
    if (failures > 1 && !Pause(kSecondAttemptDelayMs)) break;
    if (failures > 2) {
      failures = 0;
      if (!Pause(kKeepAliveDelayMs)) break;
      // The keep-alive runs through the normal request path, which notices
      // and reports an unreachable service.
      Post(std::make_unique<EventNoop>());
      if (!Pause(kRestDelayMs)) break;
      continue;
    }
    bool viaProxy = false;
    if (!Connect(viaProxy) || !SendRequest(viaProxy)) continue;
    if (ReadLines(failures) == Outcome::kLoginNeeded) return Outcome::kLoginNeeded;
  }
  return Outcome::kStopped;
}

bool TunnelWorker::Connect(bool& viaProxy) {
  std::string host;
  {
    // Both values are copied under the settings lock, which is released before any network work
    // starts.
    auto s = settings_.Lock();
    host = s->user.server;
    viaProxy = s->system.connectType == 1;
  }
  return viaProxy ? ConnectThroughProxy(host) : ConnectDirect(host);
}

bool TunnelWorker::ConnectDirect(const std::string& host) {
  const Result result = OpenTo(host, options_.tunnelPort);
  if (result != S_OK) {
    logNumber(
        "Tunnel直连服务器 " + host + ":" + std::to_string(options_.tunnelPort) + " 失败，返回码：",
        result);
    return false;
  }
  traffic_.CountConnection();
  return true;
}

bool TunnelWorker::ConnectThroughProxy(const std::string& host) {
  // A host with a space or a line break would change the CONNECT request.
  if (!IsToken(host)) {
    logText("Tunnel服务器名不能用于CONNECT请求");
    return false;
  }
  const Result opened = OpenTo(options_.proxyHost, options_.proxyPort);
  if (opened != S_OK) {
    logNumber("Tunnel连接CMWAP代理 " + options_.proxyHost + ":" +
                  std::to_string(options_.proxyPort) + " 失败，返回码：",
              opened);
    return false;
  }
  const std::string request = "CONNECT " + host + ":" + std::to_string(options_.tunnelPort) +
                              " HTTP/1.1\r\nUser-Agent: Orvantide Client\r\n\r\n";
  const Result sent = connection_.Write(request);
  if (sent != S_OK) {
    logNumber("CMWAP CONNECT请求发送失败，返回码：", sent);
    return false;
  }
  // Counted once the CONNECT is written, so a failed write adds nothing to the traffic.
  traffic_.CountConnection();
  traffic_.CountSent(request.size());
  std::string reply;
  // One line is read here. Header lines after it reach ReadLines, where they match no keyword and
  // are ignored.
  const int read = connection_.ReadLine(reply, kLineLimit);
  if (read != TunnelConnection::kLineRead || !IsConnectEstablished(reply)) {
    logNumber("CMWAP sockReader.ReadLine(buffer, BUFFERSIZE) error result:", read);
    return false;
  }
  traffic_.CountReceived(0);  // the reply line counts as a piece, not by its bytes
  return true;
}

Result TunnelWorker::OpenTo(const std::string& host, int port) {
  Result result;
  // A dotted address skips the lookup, the one step here that a stop cannot interrupt.
  if (IsDottedIpv4(host)) {
    result = connection_.Open(host, port);
  } else {
    std::string address;
    // After a stop this yields E_FAIL without a lookup; the attempt then fails like any other and
    // Loop ends at its Running test.
    result = Uninterruptible([&] { return ResolveIpv4(host, port, address); });
    if (result != S_OK) return result;
    logText("域名解析成功");
    result = connection_.Open(address, port);
    logNumber("域名解析成功，联网，返回码：", result);
  }
  // A new connection counts as news from the service: the watchdog measures
  // its silence from now, not from the last line of an earlier connection.
  if (result == S_OK) MarkLineTime();
  return result;
}

bool TunnelWorker::SendRequest(bool viaProxy) {
  // The request is this single line, with no HTTP version and no headers; the proxy path adds only
  // the nettype parameter.
  const std::string line =
      "GET /tunnel.groovy?sessionid=" + sessionId_ + (viaProxy ? "&nettype=proxy\r\n" : "\r\n");
  const Result sent = connection_.Write(line);
  if (sent != S_OK) {
    logNumber("Tunnel请求发送失败，返回码：", sent);
    return false;
  }
  traffic_.CountSent(line.size());
  return true;
}

TunnelWorker::Outcome TunnelWorker::ReadLines(int& failures) {
  TunnelLineCutter cutter;
  while (connection_.Valid()) {
    char byte = 0;
    if (connection_.ReadByte(byte) != 1) {
      logNumber("pSocket->Read()的错误码：", connection_.LastError());
      // The result can be ignored: a stop cuts the pause short, and Loop tests Running itself
      // before the next attempt.
      Pause(kAfterReadErrorMs);
      logText(kInnerLoopFailed);
      return Outcome::kBroken;
    }
    if (!cutter.Feed(byte)) continue;
    const TunnelLineCutter::Piece& piece = cutter.piece();
    // Any finished piece counts as a sign of life, even an unknown line or a part of a long one;
    // bytes of a piece still being gathered do not.
    MarkLineTime();
    // The cutter drops the line feed, so it is added back: "MESSAGE" with its line feed counts as
    // 8 bytes.
    traffic_.CountReceivedBytes(piece.text.size() + (piece.complete ? 1 : 0));
    logPair("Tunnel String in buffer:", piece.text);
    if (piece.wholeLine && HandleLine(piece.text, failures)) return Outcome::kLoginNeeded;
  }
  logText(kInnerLoopFailed);
  return Outcome::kBroken;
}

bool TunnelWorker::HandleLine(std::string_view line, int& failures) {
  const TunnelLine kind = ClassifyTunnelLine(line);
  // An unknown line leaves the failure count alone, so a peer that sends nothing recognisable
  // still runs into the long pauses.
  if (kind == TunnelLine::kUnknown) return false;
  failures = 0;
  // Tested before MarkAccepted, because ERROR is the one recognised line that does not show the
  // session as accepted.
  if (kind == TunnelLine::kError) return true;
  MarkAccepted();
  if (kind == TunnelLine::kDestroy) {
    // Posted, not sent: the reset it starts stops this tunnel, which waits
    // for this very thread.
    auto& registry = MessageRegistry::Instance();
    registry.PostMessage(registry.FindWindow(kMainWindowClass), UM_RESET, 0, 0);
  } else if (auto event = FetchEventFor(kind)) {
    Post(std::move(event));
  }
  return false;
}

void TunnelWorker::PostLogin() {
  {
    // From here a Start may run a new tunnel thread beside this one.
    std::lock_guard<std::mutex> guard(mutex_);
    // Cleared before the login event is posted, so whoever handles that event already finds
    // Serving() false.
    serving_ = false;
  }
  UserRecord user;
  {
    auto s = settings_.Lock();
    user = s->user;
  }
  Post(std::make_unique<EventLogin>(std::move(user)));
}

void TunnelWorker::MarkAccepted() {
  if (accepted_) return;
  accepted_ = true;
  (void)Uninterruptible([this] {  // only E_FAIL when stopping, when no one waits for it
    receiver_.OnSessionAccepted();
    return S_OK;
  });
}

bool TunnelWorker::Running() {
  std::lock_guard<std::mutex> guard(mutex_);
  return running_;
}

bool TunnelWorker::Pause(std::int64_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition is tested under the mutex that RequestStop holds to clear running_, so a stop
  // cannot slip in between test and wait.
  Clock().WaitFor(wake_, lock, ms, [this] { return !running_; });
  return running_;
}

void TunnelWorker::Post(std::unique_ptr<IEvent> event) {
  const Result posted = Uninterruptible([&] { return receiver_.PostEvent(std::move(event)); });
  if (posted != S_OK) logNumber("A notification of the tunnel could not be queued: ", posted);
}

Result TunnelWorker::Uninterruptible(const std::function<Result()>& call) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The test and the count share one lock, so no new call can begin once RequestStop has cleared
    // running_.
    if (!running_) return E_FAIL;
    ++callsInProgress_;
  }
  quiet_.notify_all();
  // Runs without mutex_, so RequestStop, Serving and AwaitQuiet stay usable however long the call
  // takes.
  const Result result = call();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    --callsInProgress_;
  }
  quiet_.notify_all();
  return result;
}

void TunnelWorker::MarkLineTime() { lastLine_.store(Clock().UtcNow()); }

void TunnelWorker::RequestStop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    running_ = false;
    serving_ = false;
  }
  wake_.notify_all();
  // Comes after running_ is cleared, so that when the cancelled operation returns, Loop ends
  // instead of connecting again.
  connection_.Cancel();
}

bool TunnelWorker::AwaitQuiet() {
  std::unique_lock<std::mutex> lock(mutex_);
  quiet_.wait(lock, [this] { return finished_ || callsInProgress_ > 0; });
  // False means that the thread is still inside a call and will use this object again, so it must
  // stay alive.
  return finished_;
}

bool TunnelWorker::Finished() {
  std::lock_guard<std::mutex> guard(mutex_);
  return finished_;
}

bool TunnelWorker::Serving() {
  std::lock_guard<std::mutex> guard(mutex_);
  return serving_;
}

}  // namespace orv
