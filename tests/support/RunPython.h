// Runs a Python 3 script (an independent reader of what the client writes,
// such as its Maildir) and returns what it printed, stderr included.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace orv::test {

// Writes `script` to `scriptPath` and runs it with `argument`.
inline std::string RunPython(const std::string& scriptPath, const std::string& script,
                             const std::string& argument) {
  std::ofstream(scriptPath) << script;
  std::string output;
  FILE* pipe = ::popen(("python3 '" + scriptPath + "' '" + argument + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<no python3>";
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

}  // namespace orv::test
