// Runs the service's commands in-process against one data directory, as
// the command line would, keeping what they printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "service/cli/Cli.h"

namespace orv::service::test {

class CommandRunner {
 public:
  explicit CommandRunner(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  // The exit code of `args` with "--data DIR" added; `input` is stdin.
  int operator()(std::vector<std::string> args, const std::string& input = "") {
    args.push_back("--data");
    args.push_back(dataDir_);
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    Console console{in, out_, err_, false};
    return RunCommandLine(args, console);
  }
  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

 private:
  const std::string dataDir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

}  // namespace orv::service::test
