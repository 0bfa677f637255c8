// A registered orvantided running against orvantide-service over loopback,
// and orvantide-ctl run against it as a process: what the control
// command's tests start from.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/integration/ClientHarness.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace orv::test {

class ControlledClientTest : public ::testing::Test {
 protected:
  struct CtlRun {
    int code = -1;
    std::string out;
    std::string err;
  };

  // Starts the service, registers `user` with `password` and starts the
  // client until it works normally. The service's data may be prepared
  // with its commands before.
  void StartClient(const char* user, const char* password) {
    ASSERT_EQ(::chmod(runtimeDir_.path().c_str(), 0700), 0);
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(WriteSiteFile(clientDir_.path(), service_.ports()));
    HeadlessProcess setup(clientDir_.path(), runtimeDir_.path(), logDir_.File("register.err"));
    ASSERT_EQ(setup.Run({"--register", user}, std::string(password) + "\n"), 0) << setup.Stderr();
    client_ = std::make_unique<HeadlessProcess>(clientDir_.path(), runtimeDir_.path(),
                                                logDir_.File("client.err"));
    ASSERT_TRUE(client_->Start());
    ASSERT_TRUE(client_->AwaitStderr("working normally")) << client_->Stderr();
  }

  // orvantide-ctl with `args`, `input` on its standard input.
  CtlRun Ctl(std::vector<std::string> args, const std::string& input = "") {
    const std::string name = "ctl" + std::to_string(++runs_);
    HeadlessProcess ctl(clientDir_.path(), runtimeDir_.path(), logDir_.File(name + ".err"),
                        {ORV_CTL_BINARY, "--dir", clientDir_.path()});
    ctl.CaptureStdout(logDir_.File(name + ".out"));
    CtlRun run;
    run.code = ctl.Run(std::move(args), input);
    run.out = ctl.Stdout();
    run.err = ctl.Stderr();
    return run;
  }

  TempDir serviceDir_;
  TempDir clientDir_;
  TempDir runtimeDir_;
  TempDir logDir_;
  ServiceProcess service_{serviceDir_.path()};
  std::unique_ptr<HeadlessProcess> client_;
  int runs_ = 0;
};

}  // namespace orv::test
