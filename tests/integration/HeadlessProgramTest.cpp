// orvantided as a real process against orvantide-service over loopback:
// set-up without a window, push, one copy per user (also after a kill -9),
// SIGTERM during an exchange that the service leaves unanswered, the
// import and export of a phone's SMS backup file, and what its standard
// error tells: new mail and the command run for it, a service that cannot
// be reached, a wrong site.xml.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/SettingsFiles.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/MailSamples.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using test::HeadlessProcess;

// Runs the headless client as separate processes against one service process and judges them by
// exit code, standard error, log and files. What a run leaves in the client directory is the
// starting point of the next, so most tests register a user in a short run first and then start
// the client under test. A run must end before the next one begins, except where two copies are
// wanted. The exit codes checked are 0 for success, 1 for a failed action, 2 for refused input, 78
// when the client is not set up to log in, and 255 for a second copy.
class HeadlessProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime directory holds the single-instance lock and is meant to be open to its owner
    // alone, so its mode is set before a client runs.
    ASSERT_EQ(::chmod(runtimeDir_.path().c_str(), 0700), 0);
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports()));
  }
  // Standard error is opened for appending, so two runs with the same name share a file. A test
  // that waits for a message needs a fresh name, or text from the earlier run could satisfy it.
  std::unique_ptr<HeadlessProcess> Client(const std::string& name = "client") {
    return std::make_unique<HeadlessProcess>(clientDir_.path(), runtimeDir_.path(),
                                             logDir_.File(name + ".err"));
  }
  // Registers `user` without a window.
  void Register(const std::string& user) {
    auto setup = Client("register");
    // Run waits for the process to end, so the lock is free again when the test starts its own
    // client.
    ASSERT_EQ(setup->Run({"--register", user}, "secret12\n"), 0) << setup->Stderr();
  }
  std::string ClientLog() {
    std::string content;
    (void)ReadWholeFile(clientDir_.File("log.txt"), content);  // a file not written yet is empty
    return content;
  }
  bool Exists(const std::string& name) {
    return ::access(clientDir_.File(name).c_str(), F_OK) == 0;
  }
  // Every settings file reads back as a whole document.
  void ExpectSettingsFilesWhole() {
    // The loads share one object because just their return values matter here.
    SettingsData data;
    EXPECT_TRUE(LoadConfig(clientDir_.path(), data));
    EXPECT_TRUE(LoadFilter(clientDir_.path(), data));
    EXPECT_TRUE(LoadFolder(clientDir_.path(), data));
    EXPECT_TRUE(LoadLocal(clientDir_.path(), data));
    EXPECT_TRUE(LoadStatistic(clientDir_.path(), data));
    EXPECT_FALSE(Exists(std::string(kConfigFile) + ".broken"));
  }

  // The directories are declared before the service and so outlive it. Client processes are locals
  // of the tests and are gone before either; one still running is killed by its destructor.
  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  test::TempDir runtimeDir_;
  test::TempDir logDir_;
  test::ServiceProcess service_{serviceDir_.path()};
};

TEST_F(HeadlessProgramTest, ARegisteredClientKeepsPushGoingAndEndsInOrderOnSigterm) {
  Register("henry_1");
  auto client = Client();
  ASSERT_TRUE(client->Start());
  ASSERT_TRUE(client->AwaitStderr("service state 0x8022: working normally")) << client->Stderr();
  // The registering run may already have logged one tunnel for this user, so a count of 1 would
  // not prove that this start has opened its own.
  ASSERT_TRUE(test::Eventually([&] {
    return service_.CountInLog("tunnel: open for henry_1") >= 2;
  })) << service_.Log();
  // The service's notice reaches the client through the tunnel: the
  // engine runs the mail list it asks for (operation 3).
  ASSERT_EQ(service_.Command({"notify", "henry_1", "MESSAGE"}), 0);
  EXPECT_TRUE(test::Eventually([&] { return ClientLog().find("事件类型3") != std::string::npos; }))
      << ClientLog();
  client->Signal(SIGTERM);
  // Code 0 shows that the client handled the signal and left in order. Had SIGTERM simply killed
  // it, Wait would return 1000 + 15 = 1015.
  EXPECT_EQ(client->Wait(), 0) << client->Stderr();
  EXPECT_FALSE(Exists(kErrorMarkFile));
  SettingsData saved;
  ASSERT_TRUE(LoadStatistic(clientDir_.path(), saved));
  EXPECT_GT(saved.statistics.fluxIn, 0u);  // the counters of this run, saved at the end
  EXPECT_GT(saved.statistics.fluxOut, 0u);
  ExpectSettingsFilesWhole();
}

TEST_F(HeadlessProgramTest, ASecondStartShowsTheFirstAndEndsWithMinusOne) {
  Register("irene_1");
  auto first = Client("first");
  ASSERT_TRUE(first->Start());
  // The first copy must be up before the second starts, or the two would race for the lock and the
  // test could not tell which one loses.
  ASSERT_TRUE(first->AwaitStderr("logged in")) << first->Stderr();
  auto second = Client("second");
  EXPECT_EQ(second->Run(), 255);  // -1
  EXPECT_NE(second->Stderr().find("another copy of the client runs"), std::string::npos);
  EXPECT_TRUE(first->AwaitStderr("another start of the client found this one running"));

  // A copy killed outright leaves its lock file, its socket and its
  // error.mark: the next start runs all the same and knows the last run failed.
  first->Signal(SIGKILL);
  // SIGKILL is 9, so the expected value is 1009. Waiting here also makes sure the process is gone
  // before the third start.
  EXPECT_EQ(first->Wait(), 1000 + SIGKILL);
  EXPECT_TRUE(Exists(kErrorMarkFile));
  auto third = Client("third");
  ASSERT_TRUE(third->Start());
  EXPECT_TRUE(third->AwaitStderr("logged in")) << third->Stderr();
  EXPECT_NE(ClientLog().find("The last run did not end normally"), std::string::npos);
  third->Signal(SIGINT);
  EXPECT_EQ(third->Wait(), 0);
}

// The service is stopped (SIGSTOP) with the client's login request unread
// in its socket: SIGTERM still ends the client within two seconds, with
// every settings file whole.
TEST_F(HeadlessProgramTest, SigtermDuringAnUnansweredExchangeEndsWithinTwoSeconds) {
  // Registration needs answers from the service, so it has to finish before the service is
  // stopped.
  Register("jack_12");
  ::kill(service_.pid(), SIGSTOP);
  auto client = Client();
  ASSERT_TRUE(client->Start());
  // The kernel still accepts connections and data for a stopped process, so the request shows up
  // as unread bytes on the service's port. The result is kept instead of asserted here, because a
  // failing ASSERT would leave the test before SIGCONT wakes the service.
  const bool waiting =
      test::Eventually([&] { return test::UnreadRequestAt(service_.ports().http); });
  client->Signal(SIGTERM);
  // The value is empty if the client still runs after two seconds; its destructor then kills it.
  const std::optional<int> code = client->WaitFor(std::chrono::seconds(2));
  ::kill(service_.pid(), SIGCONT);
  ASSERT_TRUE(waiting);
  ASSERT_TRUE(code.has_value()) << client->Stderr();
  EXPECT_EQ(*code, 0) << client->Stderr();
  ExpectSettingsFilesWhole();
  EXPECT_FALSE(Exists(kErrorMarkFile));
}

// A user the service has logs in for the first time here: the login and
// the four first downloads, as the login screen runs them.
TEST_F(HeadlessProgramTest, AFirstLoginWithoutAWindowAndItsFailures) {
  auto client = Client();
  EXPECT_EQ(client->Run(), 78) << client->Stderr();  // nobody set up yet
  EXPECT_NE(client->Stderr().find("no user is set up"), std::string::npos);
  ASSERT_EQ(service_.Command({"user", "add", "kate_12", "--password", "secret12"}), 0);

  auto wrong = Client("wrong");
  EXPECT_EQ(wrong->Run({"--login", "kate_12"}, "wrong-pw\n"), 1);
  EXPECT_NE(wrong->Stderr().find("the password is wrong (405)"), std::string::npos);
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  // A refused login must not leave automatic login on, or a later start would use the wrong
  // password.
  EXPECT_FALSE(saved.system.autoLogin);

  auto login = Client("login");
  EXPECT_EQ(login->Run({"--login", "kate_12"}, "secret12\n"), 0) << login->Stderr();
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  EXPECT_EQ(saved.user.userName, "kate_12");
  EXPECT_TRUE(saved.system.autoLogin);
  EXPECT_FALSE(saved.system.firstLogin);
  ASSERT_TRUE(LoadLocal(clientDir_.path(), saved));
  EXPECT_TRUE(saved.registrationStatus);
  EXPECT_EQ(saved.activeStatus, 1);
  EXPECT_EQ(::access(clientDir_.File(kCatalogueFile).c_str(), F_OK), 0);  // the RSS download

  auto run = Client("run");
  // Started with no arguments, as at the top of the test where it ended with 78. The login saved
  // in between is what makes it work now.
  ASSERT_TRUE(run->Start());
  EXPECT_TRUE(run->AwaitStderr("logged in")) << run->Stderr();
  run->Signal(SIGTERM);
  EXPECT_EQ(run->Wait(), 0);
}

TEST_F(HeadlessProgramTest, AutomaticLoginSwitchedOffByAFailedLoginStopsTheRun) {
  Register("lisa_123");
  auto wrong = Client("wrong");
  // Registration left automatic login on; this failure switches it off, so the plain start below
  // ends with 78. A correct login is still accepted afterwards.
  EXPECT_EQ(wrong->Run({"--login", "lisa_123"}, "wrong-pw\n"), 1);
  auto refused = Client("refused");
  EXPECT_EQ(refused->Run(), 78);
  EXPECT_NE(refused->Stderr().find("automatic login is off"), std::string::npos);
  auto login = Client("login");
  EXPECT_EQ(login->Run({"--login", "lisa_123"}, "secret12\n"), 0) << login->Stderr();
  EXPECT_NE(login->Stderr().find("logged in as lisa_123"), std::string::npos);
}

TEST_F(HeadlessProgramTest, SmsImportedTwiceAreAddedOnceAndExportedWhole) {
  const std::string backup = logDir_.File("phone.xml");
  // The second message has no date on purpose: it is exported below with date="0".
  ASSERT_TRUE(ReplaceFileAtomically(
      backup,
      "<smses count=\"2\"><sms address=\"10086\" date=\"1222830245000\" type=\"1\" "
      "body=\"余额不足\" read=\"1\"/><sms address=\"13800138000\" type=\"2\" body=\"好的\"/>"
      "</smses>"));
  // No user is registered in this test, so import and export have to work without one.
  auto first = Client("first");
  ASSERT_EQ(first->Run({"sms", "import", backup}), 0) << first->Stderr();
  EXPECT_NE(first->Stderr().find("2 SMS imported"), std::string::npos) << first->Stderr();
  auto second = Client("second");
  ASSERT_EQ(second->Run({"sms", "import", backup}), 0) << second->Stderr();
  EXPECT_NE(second->Stderr().find("0 SMS imported"), std::string::npos) << second->Stderr();
  // The message of type 2 belongs in the sent folder. Either Maildir subdirectory will do, so the
  // test does not depend on whether it counts as seen.
  EXPECT_TRUE(Exists("mail/SMS/.Sent/cur") || Exists("mail/SMS/.Sent/new"));

  auto exporter = Client("export");
  ASSERT_EQ(exporter->Run({"sms", "export", logDir_.File("out.xml")}), 0) << exporter->Stderr();
  EXPECT_NE(exporter->Stderr().find("2 SMS exported"), std::string::npos);
  std::string exported;
  ASSERT_TRUE(ReadWholeFile(logDir_.File("out.xml"), exported));
  EXPECT_NE(exported.find("body=\"余额不足\""), std::string::npos) << exported;
  EXPECT_NE(exported.find("address=\"13800138000\" date=\"0\" type=\"2\""), std::string::npos)
      << exported;

  auto missing = Client("missing");
  // A file that cannot be read gives 1, while the malformed commands below give 2. One object can
  // run several times because Wait resets its process id.
  EXPECT_EQ(missing->Run({"sms", "import", logDir_.File("nothing.xml")}), 1);
  EXPECT_NE(missing->Stderr().find("could not be imported"), std::string::npos);
  EXPECT_EQ(missing->Run({"sms", "move", backup}), 2);
  EXPECT_EQ(missing->Run({"sms", "import"}), 2);
  EXPECT_EQ(missing->Run({"sms", "modem", backup}), 2);
}

TEST_F(HeadlessProgramTest, SmsBackedUpOnceAndRestoredIntoAnEmptyStore) {
  // Unlike import and export, backup and restore need a user, as the copy is kept with the
  // service.
  Register("sara_123");
  const std::string backup = logDir_.File("phone.xml");
  ASSERT_TRUE(ReplaceFileAtomically(
      backup,
      "<smses><sms address=\"10086\" date=\"1222830245000\" type=\"1\" "
      "body=\"余额&#10;不足\"/><sms address=\"13800138000\" type=\"2\" body=\"好的\"/>"
      "</smses>"));
  auto import = Client("import");
  ASSERT_EQ(import->Run({"sms", "import", backup}), 0) << import->Stderr();
  auto first = Client("backup");
  ASSERT_EQ(first->Run({"sms", "backup"}), 0) << first->Stderr();
  EXPECT_NE(first->Stderr().find("2 SMS backed up"), std::string::npos) << first->Stderr();
  auto second = Client("again");
  // Nothing has changed since the first backup, so the count must be 0 and not 2 again.
  ASSERT_EQ(second->Run({"sms", "backup"}), 0) << second->Stderr();
  EXPECT_NE(second->Stderr().find("0 SMS backed up"), std::string::npos) << second->Stderr();

  // Both the message folders and the database beside them are removed, so that the restored
  // messages can only come from the backup.
  std::filesystem::remove_all(clientDir_.File("mail/SMS"));
  std::filesystem::remove(clientDir_.File("mail/SMS.db"));
  auto restore = Client("restore");
  ASSERT_EQ(restore->Run({"sms", "restore"}), 0) << restore->Stderr();
  EXPECT_NE(restore->Stderr().find("2 SMS restored"), std::string::npos) << restore->Stderr();
  auto exporter = Client("export");
  ASSERT_EQ(exporter->Run({"sms", "export", logDir_.File("out.xml")}), 0) << exporter->Stderr();
  std::string exported;
  ASSERT_TRUE(ReadWholeFile(logDir_.File("out.xml"), exported));
  EXPECT_NE(exported.find("address=\"10086\" date=\"1222830245000\" type=\"1\""), std::string::npos)
      << exported;
  // The &#10; in the imported body stands for a line break. It must survive import, backup,
  // restore and export as a real one, not as a space or as the literal reference.
  EXPECT_NE(exported.find("余额\n不足"), std::string::npos) << exported;
}

TEST_F(HeadlessProgramTest, AWrongCommandLineOrInputIsRefused) {
  auto client = Client();
  EXPECT_EQ(client->Run({"--register", "a", "--login", "b"}), 2);
  EXPECT_EQ(client->Run({"--register", "bad-name"}, "secret12\n"), 2);
  // With empty input nothing is written and the pipe is closed, so the client reads end of file at
  // once and does not wait for a password.
  EXPECT_EQ(client->Run({"--register", "lena_12"}, ""), 2);  // no password
  // The refusals come before a registration request is sent, so the service's log must not mention
  // one.
  EXPECT_EQ(service_.CountInLog("Register"), 0);
}

TEST_F(HeadlessProgramTest, SyncPimUploadsTheContactsFolderAndTellsTheCounts) {
  Register("mirabel_1");
  // The client's start made the tree; khard's new card lands in it.
  std::ofstream(clientDir_.File("pim/contacts/a.vcf"))
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nFN:Mia\r\nN:;Mia;;;\r\n"
         "TEL;TYPE=CELL:123\r\nEND:VCARD\r\n";
  // The stream above is a temporary that closes at the end of its statement, so the card is
  // completely on disk before this process starts.
  auto sync = Client("sync");
  // Both ways by default: the upload, then the download it posts.
  EXPECT_EQ(sync->Run({"--sync-pim", "contacts"}), 0) << sync->Stderr();
  EXPECT_NE(sync->Stderr().find("提交 1 个联系人"), std::string::npos) << sync->Stderr();
  // The card just uploaded must not come back as a new one in the download that follows.
  EXPECT_NE(sync->Stderr().find("下载 0 个联系人"), std::string::npos) << sync->Stderr();
  std::string listed;
  ASSERT_EQ(service_.Command({"pim", "list", "mirabel_1", "contacts"}, "", listed), 0);
  EXPECT_NE(listed.find(" version 1 "), std::string::npos) << listed;
  EXPECT_EQ(Client("wrong")->Run({"--sync-pim", "notes"}), 2);
}

TEST_F(HeadlessProgramTest, SiteXmlMovesTheContactsTree) {
  const std::string tree = logDir_.File("vdir/");
  // Replaces the site file from SetUp before the first client run, so that the registering run
  // already creates the tree at the new place.
  ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports(),
                                  "    <pimdir value=\"" + tree + "\"/>\n"));
  Register("moritz_1");
  EXPECT_FALSE(Exists("pim"));
  // Opening a stream creates no directories, so this works only if the registering run has made
  // contacts/ inside the moved tree.
  std::ofstream(tree + "contacts/m.vcf")
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:m\r\nFN:Moe\r\nN:;Moe;;;\r\nEND:VCARD\r\n";
  auto sync = Client("sync");
  EXPECT_EQ(sync->Run({"--sync-pim", "contacts"}), 0) << sync->Stderr();
  EXPECT_NE(sync->Stderr().find("提交 1 个联系人"), std::string::npos) << sync->Stderr();
  EXPECT_TRUE(Exists("pim.db"));  // the index stays in the program directory
}

TEST_F(HeadlessProgramTest, NewMailIsToldAndTheOnNewMailCommandGetsItsValues) {
  Register("nadia_12");
  // The command writes what it was given, then fails: its failure is told
  // and the client runs on.
  const std::string script = logDir_.File("notify.sh");
  const std::string got = logDir_.File("got.txt");
  // The script writes to a .tmp file and renames it, so got.txt appears complete or not at all. It
  // ends with 3 to give the client a failure to report.
  std::ofstream(script) << "#!/bin/sh\n"
                           "printf '%s|%s|%s|%s|%s\\n' \"$1\" \"$2\" \"$ORVANTIDE_MAIL_PATH\" "
                           "\"$ORVANTIDE_MAIL_FROM\" \"$ORVANTIDE_MAIL_SUBJECT\" > "
                        << got << ".tmp\nmv " << got << ".tmp " << got << "\nexit 3\n";
  ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
  auto client = Client();
  // The words after the repeated option are added to the same command: the script gets "one word"
  // as its first argument and "$HOME;x" as its second. The space, the dollar sign and the
  // semicolon would show up changed if a shell took the command apart.
  ASSERT_TRUE(client->Start({"--on-new-mail", script, "one word", "--on-new-mail", "$HOME;x"}));
  ASSERT_TRUE(client->AwaitStderr("service state 0x8022: working normally")) << client->Stderr();
  ASSERT_EQ(
      service_.CommandWithInput({"deliver", "nadia_12"},
                                test::MailWithAttachment("Lunch", "at noon", "menu.txt", "x")),
      0);
  ASSERT_TRUE(client->AwaitStderr("new mail from sender@example.com: Lunch")) << client->Stderr();
  // Waiting for the exit message also guarantees that the script has finished, so its output can
  // be read without polling.
  ASSERT_TRUE(
      client->AwaitStderr("the on-new-mail command " + script + " ended with exit status 3"))
      << client->Stderr();
  std::string line;
  ASSERT_TRUE(ReadWholeFile(got, line));
  const std::string mailDir = clientDir_.File("mail/");
  ASSERT_EQ(line.rfind("one word|$HOME;x|" + mailDir, 0), 0u) << line;
  EXPECT_NE(line.find("/new/"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.find("|sender@")), "|sender@example.com|Lunch\n");
  // The prefix "one word|$HOME;x|" is 8 + 1 + 7 + 1 = 17 characters long, so the path starts at
  // index 17 and runs up to the bar before the sender.
  const std::string path = line.substr(17, line.find("|sender@") - 17);
  EXPECT_EQ(::access(path.c_str(), R_OK), 0) << path;
  ::kill(client->pid(), SIGTERM);
  EXPECT_EQ(client->Wait(), 0) << client->Stderr();
  EXPECT_TRUE(client->AwaitStderr("the client stops"));
}

TEST_F(HeadlessProgramTest, AServiceThatCannotBeReachedIsNamedWithItsHostAndPort) {
  Register("oskar_12");
  // The port is noted while the service still runs, for the message expected after it has stopped.
  const int port = service_.ports().http;
  service_.Stop();
  auto client = Client();
  ASSERT_TRUE(client->Start());
  // The client does not give up on this failure: it keeps running and retries, which is why the
  // test has to end it with SIGTERM.
  EXPECT_TRUE(client->AwaitStderr("the login at 127.0.0.1:" + std::to_string(port) +
                                  " failed: the service could not be reached (0xfac03208); "
                                  "trying again every minute"))
      << client->Stderr();
  ::kill(client->pid(), SIGTERM);
  EXPECT_EQ(client->Wait(), 0) << client->Stderr();
}

TEST_F(HeadlessProgramTest, AWrongSiteFileIsNamedWithWhatIsWrong) {
  const std::string site = clientDir_.File("site.xml");
  // Truncating replaces the valid file from SetUp. The XML is well-formed and only the port is not
  // a number, so the message must name that element and the default used instead.
  std::ofstream(site, std::ios::trunc)
      << "<site><service_host value=\"127.0.0.1\"/><service_port value=\"http\"/></site>";
  // Told before anything else, also before an input is refused.
  auto wrongValue = Client("value");
  EXPECT_EQ(wrongValue->Run({"--login", "petra"}, "secret12\n"), 2);
  EXPECT_NE(wrongValue->Stderr().find(site + ": the value of <service_port> is invalid; 80 (a "
                                             "port from 1 to 65535) is used"),
            std::string::npos)
      << wrongValue->Stderr();
  // The closing </site> is left out, so here the document itself is broken and not one of its
  // values. The search text stops in mid-sentence, which leaves the rest of the wording open.
  std::ofstream(site, std::ios::trunc) << "<site><service_host value=\"127.0.0.1\"/>";
  auto broken = Client("broken");
  // The exit code 2 alone would not tell a bad site file from refused input, so the text on
  // standard error is checked too.
  EXPECT_EQ(broken->Run({"--register", "petra"}, "secret12\n"), 2);
  EXPECT_NE(broken->Stderr().find(site + " is not well-formed XML (line 1); the built-in service "),
            std::string::npos)
      << broken->Stderr();
}

}  // namespace
}  // namespace orv
