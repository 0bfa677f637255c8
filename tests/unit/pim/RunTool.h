// Runs a command line through the shell (khard, khal, todoman with their
// test configurations) and returns what it printed, stderr included.
#pragma once

#include <cstdio>
#include <string>

namespace orv::test {

inline std::string RunTool(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<cannot run>";
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

}  // namespace orv::test
