// An in-process service on ephemeral loopback ports, in a temporary data
// directory, with the manual clock installed: every time limit of the
// service moves only when a test advances the clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ServiceTestSupport.h"
#include "base/Log.h"
#include "service/net/Service.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"

namespace orv::service::test {

class ServiceFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kKeepAliveMs = 60000;
  static constexpr std::int64_t kSessionIdleMs = 3600000;
  static constexpr std::int64_t kConnectionIdleMs = 30000;

  void SetUp() override { Start(Options()); }

  ServiceOptions Options() const {
    ServiceOptions options;
    options.dataDir = dir_.path() + "data";
    options.listen.port = 0;
    options.tunnel.port = 0;
    options.proxy.port = 0;
    options.keepAliveMs = kKeepAliveMs;
    options.sessionIdleMs = kSessionIdleMs;
    options.http.idleMs = kConnectionIdleMs;
    options.passwordIterations = 1000;  // fast tests; the format is the same
    options.logToStderr = false;
    return options;
  }

  void Start(const ServiceOptions& options) {
    service_.reset();
    service_ = std::make_unique<Service>(options);
    std::string error;
    ASSERT_EQ(service_->Start(error), S_OK) << error;
  }

  // Moves the clock and waits until the notice pump has purged expired
  // sessions at the new time (its next purge is then due one interval on).
  void AdvanceAndSettlePurge(std::int64_t ms) {
    clock_->Advance(ms);
    ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + ServiceOptions{}.purgeEveryMs));
  }

  std::uint16_t HttpPort() const { return service_->Bound().http.port; }
  std::uint16_t TunnelPort() const { return service_->Bound().tunnel.port; }
  std::uint16_t ProxyPort() const { return service_->Bound().proxy.port; }

  void Call(const char* operation, const std::vector<std::pair<std::string, std::string>>& fields,
            const std::string& cookie, Exchange& out) {
    Request request;
    BuildSessionRequest(request, operation, fields);
    Post(HttpPort(), request, cookie, out);
  }

  // Registers `name` and returns the session id.
  std::string Register(const std::string& name, const std::string& password = "secret") {
    Exchange exchange;
    Call("Register", {{"username", name}, {"password", password}, {"partnerid ", "0"}}, "",
         exchange);
    EXPECT_TRUE(exchange.parsed);
    EXPECT_EQ(exchange.response.result, S_OK);
    return ResponseText(exchange.response, "sessionid");
  }

  Result Login(const std::string& name, const std::string& password, std::string* id = nullptr) {
    Exchange exchange;
    Call("Login", {{"username", name}, {"password", password}}, "", exchange);
    EXPECT_TRUE(exchange.parsed);
    if (id != nullptr) *id = ResponseText(exchange.response, "sessionid");
    return exchange.response.result;
  }

  // The client's password change on the session `cookie`; its result code.
  Result UpdatePassword(const std::string& cookie, const std::string& newPassword) {
    Request request;
    BuildSessionRequest(request, "Update", {});
    auto* type = request.document.NewElement("type");
    type->SetAttribute("value", "Password");
    auto* password = request.document.NewElement("password");
    password->SetAttribute("value", newPassword.c_str());
    type->InsertEndChild(password);
    request.document.FirstChildElement("mxml")->FirstChildElement("request")->InsertEndChild(type);
    Exchange exchange;
    Post(HttpPort(), request, cookie, exchange);
    EXPECT_TRUE(exchange.parsed);
    return exchange.response.result;
  }

  Result Noop(const std::string& cookie) {
    Exchange exchange;
    Call("Noop", {}, cookie, exchange);
    EXPECT_TRUE(exchange.parsed);
    return exchange.response.result;
  }

  std::vector<std::string> Faults() const { return FaultLines(service_->LogPath()); }
  std::string Log() const { return ReadFile(service_->LogPath()); }

  orv::test::ClockScope clock_;
  orv::test::TempDir dir_;
  orv::test::LogScope log_{dir_.path()};
  std::unique_ptr<Service> service_;
};

}  // namespace orv::service::test
