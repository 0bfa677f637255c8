// One copy per user: the lock file and the socket beside it, a later start
// reaching the running copy, files left by a copy that ended, and what the
// socket refuses. Two copies are two claims in one process here (flock
// locks belong to open files, not to processes); the integration tests run
// real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/RuntimeDirectory.h"
#include "platform/SingleInstance.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

constexpr InstanceMessage kTray{3025, 5000, 513};

class SingleInstanceTest : public ::testing::Test {
 protected:
  Result Claim(std::unique_ptr<SingleInstance>& instance) {
    return SingleInstance::Claim(
        dir_.path(), "Orvantide4th", kTray,
        [this](const InstanceMessage& m) {
          std::lock_guard<std::mutex> guard(mutex_);
          received_.push_back(m);
        },
        instance);
  }
  std::vector<InstanceMessage> Received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }
  // Connects to the running copy's socket and sends `bytes`; returns what
  // came back before the copy closed the connection.
  std::string Exchange(const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir_.File("Orvantide4th").c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0) answer.append(buffer, got);
    ::close(fd);
    return answer;
  }

  test::TempDir dir_;
  std::mutex mutex_;
  std::vector<InstanceMessage> received_;
};

TEST_F(SingleInstanceTest, ALaterStartSendsItsMessageToTheRunningCopyAndIsRefused) {
  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(Claim(first), S_OK);
  std::unique_ptr<SingleInstance> second;
  EXPECT_EQ(Claim(second), E_ALREADY_RUNNING);
  EXPECT_EQ(second, nullptr);
  // The claim returned after the running copy handled the message.
  const std::vector<InstanceMessage> received = Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, 3025u);
  EXPECT_EQ(received[0].wParam, 5000);
  EXPECT_EQ(received[0].lParam, 513);
  struct stat info {};
  ASSERT_EQ(::stat(dir_.File("Orvantide4th.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SingleInstanceTest, TheEndOfTheRunningCopyLetsTheNextStart) {
  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(Claim(first), S_OK);
  first.reset();
  EXPECT_NE(::access(dir_.File("Orvantide4th").c_str(), F_OK), 0);  // the socket went
  std::unique_ptr<SingleInstance> next;
  EXPECT_EQ(Claim(next), S_OK);
}

// A killed copy leaves its lock file and its socket file; neither blocks.
TEST_F(SingleInstanceTest, FilesLeftByAKilledCopyDoNotBlock) {
  const int lock = ::open(dir_.File("Orvantide4th.lock").c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(lock, 0);
  ::close(lock);
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, dir_.File("Orvantide4th").c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(stale);  // the socket file stays, nobody listens on it

  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(Claim(first), S_OK);
  std::unique_ptr<SingleInstance> second;
  EXPECT_EQ(Claim(second), E_ALREADY_RUNNING);
  EXPECT_EQ(Received().size(), 1u);
}

TEST_F(SingleInstanceTest, OnlyAWholeMessageLineIsHandled) {
  std::unique_ptr<SingleInstance> first;
  ASSERT_EQ(Claim(first), S_OK);
  const char* refused[] = {"",
                           "3025 5000\n",
                           "3025 5000 513",
                           "3025  5000 513\n",
                           "3025 5000 513 1\n",
                           "x 5000 513\n",
                           "3025 5000 513x\n"};
  for (const char* line : refused) EXPECT_EQ(Exchange(line), "") << line;
  EXPECT_EQ(Exchange(std::string(100, '1') + "\n"), "");
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(Exchange("100091 0 0\n"), "ok\n");
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].message, 100091u);
}

TEST_F(SingleInstanceTest, APathTooLongForASocketIsRefused) {
  std::unique_ptr<SingleInstance> instance;
  EXPECT_EQ(SingleInstance::Claim(dir_.path(), std::string(120, 'a'), kTray, nullptr, instance),
            E_INVALIDARG);
  EXPECT_EQ(instance, nullptr);
}

class RuntimeDirectoryTest : public ::testing::Test {
 protected:
  RuntimeDirectoryTest() {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    if (saved != nullptr) saved_ = saved;
    hadValue_ = saved != nullptr;
  }
  ~RuntimeDirectoryTest() override {
    if (hadValue_) {
      ::setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  std::string saved_;
  bool hadValue_ = false;
};

TEST_F(RuntimeDirectoryTest, APrivateXdgRuntimeDirIsUsedAndAnOpenOneIsNot) {
  test::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", dir.path().substr(0, dir.path().size() - 1).c_str(), 1);
  EXPECT_EQ(UserRuntimeDirectory(), dir.path());

  const std::string fallback = "/tmp/orvantide-" + std::to_string(::getuid()) + "/";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(UserRuntimeDirectory(), fallback);
  ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(UserRuntimeDirectory(), fallback);
  EXPECT_TRUE(IsPrivateDirectory(fallback));
}

}  // namespace
}  // namespace orv
