// orvantide-setup with libQuenlow.so, run as a user runs it on a terminal
// without a display: the agreement accepted (the files copied) or refused
// (nothing copied), and the removal (the start-up entry, PIMBackup and the
// client's files gone, the mail kept).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace orv {
namespace {

namespace fs = std::filesystem;

struct SetupRun {
  int code = -1;
  std::string out;
};

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class SetupTest : public ::testing::Test {
 protected:
  // Runs orvantide-setup with `input` on its standard input.
  SetupRun Setup(std::vector<std::string> args, const std::string& input) {
    const std::string in = work_.File("stdin");
    const std::string out = work_.File("stdout");
    Write(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static char program[] = ORV_SETUP_BINARY;
    std::vector<char*> argv = {program};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    SetupRun run;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(child, &status, 0);
      run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = Read(out);
    return run;
  }

  std::string Installed() { return work_.File("installed"); }
  // Two files to install.
  std::vector<std::string> Files() {
    Write(work_.File("from/Orvantide"), "program");
    Write(work_.File("from/help.html"), "help");
    return {work_.File("from/Orvantide"), work_.File("from/help.html")};
  }

  test::TempDir work_;
  test::ScopedEnv config_{"XDG_CONFIG_HOME", work_.File("config").c_str()};
  test::ScopedEnv display_{"DISPLAY", ""};
  test::ScopedEnv wayland_{"WAYLAND_DISPLAY", ""};
};

TEST_F(SetupTest, AnAcceptedAgreementInstallsTheFiles) {
  std::vector<std::string> args = {"install", Installed()};
  for (const std::string& file : Files()) args.push_back(file);
  const SetupRun run = Setup(args, "y\n");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("我已阅读并同意以上协议"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("墨隼"), std::string::npos);
  EXPECT_EQ(Read(Installed() + "/Orvantide"), "program");
  EXPECT_EQ(Read(Installed() + "/help.html"), "help");
}

TEST_F(SetupTest, ARefusedOrUnansweredAgreementInstallsNothing) {
  for (const char* answer : {"n\n", ""}) {
    std::vector<std::string> args = {"install", Installed()};
    for (const std::string& file : Files()) args.push_back(file);
    const SetupRun run = Setup(args, answer);
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("cancelled"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(Installed()));
  }
}

TEST_F(SetupTest, RemovalDeletesTheStartupEntryAndBackupsAndKeepsTheMail) {
  std::vector<std::string> args = {"install", Installed()};
  for (const std::string& file : Files()) args.push_back(file);
  ASSERT_EQ(Setup(args, "y\n").code, 0);
  // What the client made while it ran.
  const std::string entry = work_.File("config/autostart/Orvantide.desktop");
  Write(entry, "[Desktop Entry]\n");
  Write(work_.File("config/autostart/other.desktop"), "[Desktop Entry]\n");
  Write(Installed() + "/config.xml", "<config/>");
  Write(Installed() + "/PIMBackup/contacts.vcf", "BEGIN:VCARD");
  Write(Installed() + "/mail/墨隼/cur/1.eml", "Subject: kept\n\nbody");
  const SetupRun run = Setup({"remove", Installed()}, "");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find(Installed() + "/mail/"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(work_.File("config/autostart/other.desktop")));
  EXPECT_FALSE(fs::exists(Installed() + "/PIMBackup"));
  EXPECT_FALSE(fs::exists(Installed() + "/config.xml"));
  EXPECT_FALSE(fs::exists(Installed() + "/Orvantide"));
  EXPECT_EQ(Read(Installed() + "/mail/墨隼/cur/1.eml"), "Subject: kept\n\nbody");
}

TEST_F(SetupTest, AFolderItDidNotInstallIsLeftAlone) {
  Write(work_.File("elsewhere/notes.txt"), "mine");
  const SetupRun run = Setup({"remove", work_.File("elsewhere")}, "");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(Read(work_.File("elsewhere/notes.txt")), "mine");
}

}  // namespace
}  // namespace orv
