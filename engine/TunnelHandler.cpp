#include "engine/TunnelHandler.h"

#include <exception>

#include "base/Log.h"
#include "platform/UrlText.h"

namespace orv {

TunnelHandler::TunnelHandler(Settings& settings, TunnelOptions options)
    : settings_(settings), options_(std::move(options)) {}

TunnelHandler::~TunnelHandler() {
  Stop();
  std::lock_guard<std::mutex> guard(mutex_);
  if (current_) current_->thread.join();
  for (auto& retired : retired_) retired.thread.join();
}

void TunnelHandler::Start(ITunnelReceiver& receiver, const std::string& sessionId) {
  std::lock_guard<std::mutex> guard(mutex_);
  JoinFinished();
  if (current_ && current_->worker->Serving()) {
    logText("Tunnel线程仍在运行，不再开启");
    return;
  }
  // A session id with a space or a line break would change the request line.
  if (!IsToken(sessionId)) {
    logText("会话标识含有不能用于Tunnel请求的字符，不开启Tunnel线程");
    return;
  }
  logText("开启Tunnel线程");
  try {
    // A thread that ended but is still inside its last PostEvent finishes
    // beside the new one and is joined later.
    if (current_) {
      retired_.push_back(std::move(*current_));
      current_.reset();
    }
    auto worker = std::make_unique<TunnelWorker>(settings_, options_, receiver, sessionId);
    std::thread thread(&TunnelWorker::Run, worker.get());
    current_.emplace(Thread{std::move(worker), std::move(thread)});
  } catch (const std::exception&) {
    logText("开启Tunnel线程失败");
  }
}

void TunnelHandler::Stop() {
  logText("StopTunnel");
  std::lock_guard<std::mutex> guard(mutex_);
  if (current_) current_->worker->RequestStop();
  for (auto& retired : retired_) retired.worker->RequestStop();
  if (current_) current_->worker->AwaitQuiet();
  for (auto& retired : retired_) retired.worker->AwaitQuiet();
  JoinFinished();
}

void TunnelHandler::JoinFinished() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    if (it->worker->Finished()) {
      it->thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
  if (current_ && current_->worker->Finished()) {
    current_->thread.join();
    current_.reset();
  }
}

}  // namespace orv
