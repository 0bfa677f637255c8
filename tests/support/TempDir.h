// A fresh directory below the system's temporary directory, removed with
// everything in it when the test ends. Its path ends in "/".
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvantide-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = std::string(made != nullptr ? made : pattern.c_str()) + "/";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

}  // namespace orv::test
