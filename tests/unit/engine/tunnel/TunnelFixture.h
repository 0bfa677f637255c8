// The fixture of the tunnel tests: a manual clock, a settings record that
// points the tunnel at 127.0.0.1, a scripted peer, a recording reporter
// and the log in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>

#include "base/Log.h"
#include "config/Settings.h"
#include "engine/TunnelHandler.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "tests/unit/engine/tunnel/RecordingReporter.h"

namespace orv::test {

class TunnelFixture : public ::testing::Test {
 protected:
  TunnelFixture() {
    auto s = settings_.Lock();
    s->user.server = "127.0.0.1";
    s->user.userName = "alice";
    s->user.password = "pa55-word";
    s->system.connectType = 0;
  }
  ~TunnelFixture() override { tunnel_.reset(); }

  void MakeTunnel(int tunnelPort, int proxyPort = 80) {
    tunnel_ = std::make_unique<TunnelHandler>(settings_,
                                              TunnelOptions{tunnelPort, "127.0.0.1", proxyPort});
  }
  void UseProxy(const std::string& server) {
    auto s = settings_.Lock();
    s->system.connectType = 1;
    s->user.server = server;
  }
  // Starts the tunnel and waits until `waits` clock waits have begun.
  void StartAndSettle(const std::string& sessionId, int waits) {
    const auto begun = clock_->WaitsBegun();
    tunnel_->Start(reporter_, sessionId);
    ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + waits));
  }
  // Moves the clock and waits until the threads that woke have begun
  // `waits` new waits, that is, until they have done what was due.
  void AdvanceAndSettle(std::int64_t ms, int waits) {
    const auto begun = clock_->WaitsBegun();
    clock_->Advance(ms);
    ASSERT_TRUE(clock_->AwaitWaitsBegun(begun + waits)) << "at " << clock_->SteadyMs() << " ms";
  }
  // Runs Stop on another thread. A Stop that hangs ends the program: the
  // tunnel's threads would still use the fixture.
  void StopPromptly() {
    auto stopped = std::async(std::launch::async, [this] { tunnel_->Stop(); });
    if (stopped.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      std::fprintf(stderr, "TunnelHandler::Stop did not return\n");
      std::abort();
    }
  }
  std::uint64_t FluxIn() { return settings_.Lock()->statistics.fluxIn; }
  std::uint64_t FluxOut() { return settings_.Lock()->statistics.fluxOut; }
  // Waits until the counter of received bytes shows `value`.
  bool AwaitFluxIn(std::uint64_t value) {
    return Eventually([&] { return FluxIn() == value; });
  }
  std::string Log() {
    std::ifstream file(dir_.File("log.txt"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  int LogCount(const std::string& needle) {
    const std::string log = Log();
    int count = 0;
    for (auto at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) {
      ++count;
    }
    return count;
  }
  bool LogHas(const std::string& needle) { return LogCount(needle) > 0; }

  TempDir dir_;
  LogScope log_{dir_.path()};
  ClockScope clock_;
  Settings settings_;
  RecordingReporter reporter_;
  ScriptedPeer peer_;
  std::unique_ptr<TunnelHandler> tunnel_;
};

}  // namespace orv::test
