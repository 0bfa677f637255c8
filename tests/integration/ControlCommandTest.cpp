// orvantide-ctl against a running orvantided, both real processes, and
// orvantide-service over loopback: the settings, the password, the
// statistics, the service's state, the reset, the mailbox accounts and the
// sender filter, each with its checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "config/SettingsFiles.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ControlledClient.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using test::HeadlessProcess;

// Each test starts a client for this user, runs control commands against it and checks their exit
// codes and a piece of what they print. Where a command should have a lasting effect, the test
// also looks at the other side: the service's own command shows what the service holds, and
// LoadConfig reads what the client saved. Steps within a test build on one another, so table rows
// and commands cannot be reordered freely. In the cases here, 2 goes with arguments the command
// cannot use, 65 with input that fails a check, 69 with a refused change and 75 with a client that
// is not running.
constexpr char kUser[] = "carla_ctl";
// The password test types this value out as the old password, so a change here must be made there
// too.
constexpr char kPassword[] = "secret12";

class ControlCommandTest : public test::ControlledClientTest {
 protected:
  void SetUp() override { StartClient(kUser, kPassword); }

  // What the service's own command shows of the user: `config`,
  // `account` or `filter`.
  std::string ServiceShows(const std::string& what) {
    std::string output;
    // The settings are printed by `config show`, the other two by `account list` and `filter
    // list`. EXPECT is used because a fatal ASSERT cannot stand in a function that returns a
    // value.
    EXPECT_EQ(service_.Command({what, what == "config" ? "show" : "list", kUser}, "", output), 0);
    return output;
  }
  std::string ServiceConfig() { return ServiceShows("config"); }

  // The id the client's `account list` or `filter list` gives the row
  // that holds `address`.
  std::string IdOf(const std::string& command, const std::string& address) {
    const CtlRun listed = Ctl({command, "list"});
    for (std::size_t start = 0; start < listed.out.size();) {
      // find returns npos for a last line without a newline; min turns that into the end of the
      // text, and the next start then ends the loop.
      const std::size_t end = std::min(listed.out.find('\n', start), listed.out.size());
      const std::string line = listed.out.substr(start, end - start);
      if (line.find(address) != std::string::npos) return line.substr(0, line.find('\t'));
      start = end + 1;
    }
    // Marks the test as failed but lets it go on, with an empty id for the caller's next command.
    ADD_FAILURE() << address << " is not in " << listed.out;
    return "";
  }
};

TEST_F(ControlCommandTest, SettingsChangeThroughTheServiceOrLocallyAfterTheirChecks) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  // The rows run in order on one client. The same save-sent=no is first a change and then none,
  // and the refused download=7 and 09:00 times must leave no trace in the values checked
  // afterwards.
  const Case cases[] = {
      {{"sync", "set", "download=3"}, 0, "changed"},
      {{"sync", "set", "save-sent=no"}, 0, "changed"},
      {{"sync", "set", "save-sent=no"}, 0, "nothing changed"},
      {{"sync", "set", "download=7"}, 2, "download takes 1"},
      {{"sync", "set", "colour=red"}, 2, "unknown setting"},
      {{"working-time", "set", "all-day=yes", "start=09:00", "end=09:00"},
       65,
       "the start time cannot equal the end time"},
      {{"working-time", "set", "all-day=no", "days=mon,tue", "start=08:30", "end=17:00"},
       0,
       "changed"},
      {{"system", "set", "ring-file=/nonexistent/tone.mp3"}, 2, "ring-file takes"},
  };
  for (const Case& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0] << " " << c.args.back() << ": " << run.err;
    // Successes and refusals are printed to different streams, so the text is looked for in both
    // together.
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  // The service holds what went through it; the local choice stayed here.
  const std::string config = ServiceConfig();
  EXPECT_NE(config.find("download=3"), std::string::npos) << config;
  // Monday and Tuesday set one bit each: 48 is 32 + 16, or 0x30, the value the client's saved
  // workingDays is compared with below.
  EXPECT_NE(config.find("weekday=48"), std::string::npos) << config;
  EXPECT_NE(config.find("allday=0"), std::string::npos) << config;
  // Minutes since midnight: 08:30 is 8 * 60 + 30 = 510. The refused row's 09:00 would have been
  // 540.
  EXPECT_NE(config.find("starttime=510"), std::string::npos) << config;
  const CtlRun shown = Ctl({"--json", "sync", "show"});
  EXPECT_EQ(shown.code, 0);
  EXPECT_NE(shown.out.find("\"download\": 3"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"save-sent\": false"), std::string::npos) << shown.out;
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  // The service's output is not searched for save-sent; the client's own saved file is where this
  // local choice must be found.
  EXPECT_FALSE(saved.sync.saveSent);
  EXPECT_EQ(saved.sync.workingDays, 0x30);
}

TEST_F(ControlCommandTest, PimSettingsAndASyncOfOneKindOrOfAllThree) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  // The first row depends on a client whose direction has not been set yet. After the second row,
  // contacts-direction=0 changes nothing because 0 and "download" are the same choice, which is
  // also why contactsSync is expected to be 0 below.
  const Case cases[] = {
      {{"pim", "settings"}, 0, "contacts-direction: both (upload, then download)"},
      {{"pim", "settings", "set", "contacts-direction=download", "tasks-conflict=newer"},
       0,
       "changed"},
      {{"pim", "settings", "set", "contacts-direction=0"}, 0, "nothing changed"},
      {{"pim", "settings", "set", "calendar-direction=sideways"}, 2, "calendar-direction takes"},
      {{"pim", "sync", "notes"}, 2, "the kinds: contacts, calendar, tasks"},
      {{"pim", "merge"}, 2, "expected sync"},
  };
  for (const Case& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.code, c.code) << c.args.back() << ": " << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  EXPECT_EQ(saved.system.contactsSync, 0);
  EXPECT_EQ(saved.system.taskClash, 2);

  std::string output;
  for (const char* name : {"Ada", "Bo"}) {
    const std::string file = logDir_.File(std::string(name) + ".vcf");
    // The temporary stream closes the file at the end of this statement, so the card is completely
    // on disk before the import reads it. The line ends are CRLF, as the vCard format requires.
    std::ofstream(file) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << name << "\r\nN:;" << name
                        << ";;;\r\nEND:VCARD\r\n";
    ASSERT_EQ(service_.Command({"pim", "import", kUser, "contacts", file}, "", output), 0);
  }
  // The two cards imported on the service are the two downloads counted here. The direction was
  // set to download above, so no upload row comes before the contacts line.
  const CtlRun contacts = Ctl({"pim", "sync", "contacts"});
  EXPECT_EQ(contacts.code, 0) << contacts.err;
  EXPECT_NE(contacts.out.find("synchronised\ncontacts\tdownloaded\t2\n"), std::string::npos)
      << contacts.out;
  // All three, both ways for the calendar and the tasks.
  const CtlRun all = Ctl({"--json", "pim", "sync"});
  EXPECT_EQ(all.code, 0) << all.err;
  // Contacts still run in one direction only. Calendar and tasks kept both directions and have no
  // entries, so their rows carry a count of 0; the contacts row is matched without its count.
  for (const char* row : {R"("kind": "contacts", "direction": "downloaded")",
                          R"("kind": "calendar", "direction": "uploaded", "count": 0)",
                          R"("kind": "tasks", "direction": "downloaded", "count": 0)"}) {
    EXPECT_NE(all.out.find(row), std::string::npos) << all.out;
  }
}

TEST_F(ControlCommandTest, PasswordChecksComeInTheScreensOrderBeforeTheServiceChangesIt) {
  // The old password is right and the new one is empty, which is refused.
  EXPECT_EQ(Ctl({"password"}, "secret12\n\n").code, 65);
  const CtlRun wrongOld = Ctl({"password"}, "wrongpw1\nnewsecret9\n");
  EXPECT_EQ(wrongOld.code, 65);
  EXPECT_NE(wrongOld.err.find("the old password is not correct"), std::string::npos)
      << wrongOld.err;
  // A third line is the confirmation, and without one the new password is taken as typed. Here
  // both the old password and the confirmation are wrong, and the message about the confirmation
  // shows that it is checked first.
  const CtlRun mismatch = Ctl({"password"}, "wrongpw1\nnewsecret9\nnewsecret8\n");
  EXPECT_NE(mismatch.err.find("the confirmation differs"), std::string::npos) << mismatch.err;
  // Succeeds only if the refused attempts above left the old password in force.
  const CtlRun changed = Ctl({"password"}, "secret12\nnewsecret9\n");
  EXPECT_EQ(changed.code, 0) << changed.err;
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  EXPECT_EQ(saved.user.password, "newsecret9");
}

TEST_F(ControlCommandTest, StateStatisticsMailboxesAndTheResetThatEndsTheClient) {
  const CtlRun status = Ctl({"--json", "status"});
  EXPECT_EQ(status.code, 0) << status.err;
  EXPECT_NE(status.out.find("\"user\": \"carla_ctl\""), std::string::npos) << status.out;
  EXPECT_EQ(Ctl({"check-mail"}).code, 0);
  const CtlRun stats = Ctl({"stats"});
  EXPECT_EQ(stats.code, 0);
  EXPECT_NE(stats.out.find("total-kib: "), std::string::npos) << stats.out;
  // The command prints the statistics after clearing them, so its own output already shows the
  // zero.
  EXPECT_NE(Ctl({"stats", "clear-traffic"}).out.find("total-kib: 0 (KiB)"), std::string::npos);
  const CtlRun mailboxes = Ctl({"public-mailboxes"});
  EXPECT_EQ(mailboxes.code, 0) << mailboxes.err;
  EXPECT_NE(mailboxes.out.find("163.com"), std::string::npos) << mailboxes.out;
  // The pause has to be seen in the status before the resume ends it, and the polling frequency is
  // set on a client that is running again.
  EXPECT_EQ(Ctl({"pause"}).code, 0);
  EXPECT_NE(Ctl({"status"}).out.find("paused"), std::string::npos);
  EXPECT_EQ(Ctl({"resume"}).code, 0);
  // Polling from now on (switched at once, or by the supervision once the
  // exchange that the resume started has ended).
  EXPECT_EQ(Ctl({"system", "set", "frequency=30"}).code, 0);
  const CtlRun polling = Ctl({"status"});
  EXPECT_NE(polling.out.find("every 30 minutes"), std::string::npos) << polling.out;

  // Has to come before the reset, after which the client is gone. The mask drops the file type
  // bits and leaves the permissions: 0600 lets only the owner read or write, and so connect.
  struct stat socket {};
  ASSERT_EQ(::stat(clientDir_.File("orvantided.sock").c_str(), &socket), 0);
  EXPECT_EQ(socket.st_mode & 0777, 0600u);

  // Without --yes the reset is refused and the client stays up, or the next command would find
  // nobody to answer it.
  EXPECT_EQ(Ctl({"reset"}).code, 2);
  const CtlRun reset = Ctl({"reset", "--yes"});
  EXPECT_EQ(reset.code, 0) << reset.err;
  // Waits for the process to end by itself with code 0. Asking for the status sooner could still
  // reach a client that is shutting down.
  EXPECT_EQ(client_->WaitFor(std::chrono::seconds(20)), std::optional<int>(0)) << client_->Stderr();
  const CtlRun gone = Ctl({"status"});
  EXPECT_EQ(gone.code, 75);
  EXPECT_NE(gone.err.find("not running"), std::string::npos) << gone.err;
  SettingsData saved;
  // Read after the process has ended, so this is the final state it left on disk.
  ASSERT_TRUE(LoadConfig(clientDir_.path(), saved));
  EXPECT_FALSE(saved.registrationStatus);
}

TEST_F(ControlCommandTest, MailboxAccountsAreAddedChangedAndRemovedAfterTheScreensChecks) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string said;
  };
  // Order matters, because the accepted rows use up the account limit set below: li_lei, ann and
  // bo fill the three places, and cy is the fourth and is refused with 409. A further accepted row
  // needs a higher limit. The refused rows before them take no place, such as the one with port
  // 99999, which is above the largest port, 65535.
  const Case cases[] = {
      {{"account", "add", "public", "1"}, "mailpw1\n", 65, "enter the login name"},
      {{"account", "add", "public", "999", "login=li"}, "mailpw1\n", 2, "no public mailbox 999"},
      {{"account", "add", "public", "1", "login=li_lei"}, "mailpw1\n", 0, "submitted"},
      {{"account", "add", "custom", "a@bcn", "login=a"}, "pw1\n", 65, "the mail address is wrong"},
      {{"account", "add", "custom", "ann@home.cn", "login=ann"}, "", 65, "mailbox password"},
      {{"account", "add", "custom", "ann@home.cn", "login=ann", "receive-server=pop.home.cn",
        "send-server=smtp.home.cn", "receive-port=99999"},
       "pw1\n",
       65,
       "enter the receive port"},
      {{"account", "add", "custom", "ann@home.cn", "login=ann", "type=imap",
        "receive-server=imap.home.cn", "receive-port=993", "receive-ssl=yes",
        "send-server=smtp.home.cn", "send-port=587"},
       "pw1\n",
       0,
       "submitted"},
      {{"account", "add", "--lookup", "bo@qq.com"}, "pw2\n", 0, "submitted"},
      {{"account", "add", "--lookup", "cy@qq.com"}, "pw3\n", 69, "could not be submitted (409)"},
  };
  std::string said;
  ASSERT_EQ(service_.Command({"config", "set", kUser, "accountlimit=3"}, "", said), 0) << said;
  for (const Case& c : cases) {
    const CtlRun run = Ctl(c.args, c.input);
    // args[2] exists in every row, since even the shortest has four arguments; a shorter row would
    // read past the end.
    EXPECT_EQ(run.code, c.code) << c.args[2] << " " << c.args.back() << ": " << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  std::string accounts = ServiceShows("account");
  EXPECT_NE(accounts.find("li_lei@163.com"), std::string::npos) << accounts;
  // The first account added becomes the default without being asked to; the test moves the default
  // to ann further down.
  EXPECT_NE(accounts.find("public 1, default"), std::string::npos) << accounts;
  EXPECT_NE(accounts.find("ann@home.cn name \"ann\" sender \"ann\" login \"ann\" IMAP "
                          "imap.home.cn:993 ssl, SMTP smtp.home.cn:587"),
            std::string::npos)
      << accounts;
  // Only an address and a password were given for bo, so the names and login come from the part
  // before the @, and the servers, ports and encryption from the lookup.
  EXPECT_NE(accounts.find("bo@qq.com name \"bo\" sender \"bo\" login \"bo\" POP3 "
                          "pop.qq.com:995 ssl, SMTP smtp.qq.com:465 ssl"),
            std::string::npos)
      << accounts;

  // An account the service marks as being set up takes no change; the
  // client hears of the mark through the tunnel.
  const std::string ann = IdOf("account", "ann@home.cn");
  // Changes the status on the service, then waits until the client has saved the same status.
  // Without the wait the next command could still be judged by the old one. A failed ASSERT in
  // here leaves only the lambda, and the test goes on after the call.
  const auto markAnn = [&](std::int32_t status) {
    ASSERT_EQ(service_.Command(
                  {"account", "change", kUser, ann, "--status", std::to_string(status)}, "", said),
              0)
        << said;
    ASSERT_TRUE(test::Eventually(
        [&] {
          // Loaded afresh at each attempt, since the client rewrites the file meanwhile. `a`
          // points into `saved`, so both must live in the same scope.
          SettingsData saved;
          const MailAccount* a =
              LoadConfig(clientDir_.path(), saved) ? saved.FindAccount(ann) : nullptr;
          return a != nullptr && a->status == status;
        },
        std::chrono::seconds(20)));
  };
  markAnn(1);
  const CtlRun early = Ctl({"account", "default", ann});
  EXPECT_EQ(early.code, 65) << early.out << early.err;
  EXPECT_NE(early.err.find("being set up"), std::string::npos) << early.err;
  // The changes that follow would be refused as well if the mark stayed.
  markAnn(0);

  const CtlRun modified =
      Ctl({"account", "modify", ann, "your-name=Ann Lee", "send-port=465", "send-ssl=yes"});
  EXPECT_EQ(modified.code, 0) << modified.err;
  // Repeats a value the command above has just stored, so nothing differs and nothing is changed.
  EXPECT_EQ(Ctl({"account", "modify", ann, "your-name=Ann Lee"}).out, "nothing changed\n");
  // An empty name fails a check, unlike an address that is not listed, which gives 2 below.
  EXPECT_EQ(Ctl({"account", "modify", ann, "name="}).code, 65);
  EXPECT_EQ(Ctl({"account", "default", ann}).code, 0);
  const CtlRun again = Ctl({"account", "default", ann});
  EXPECT_NE(again.err.find("the default account already"), std::string::npos) << again.err;
  // An account can be named by its address as well as by its id.
  EXPECT_EQ(Ctl({"account", "remove", "bo@qq.com"}).code, 0);
  EXPECT_EQ(Ctl({"account", "remove", "nobody@qq.com"}).code, 2);
  accounts = ServiceShows("account");
  EXPECT_NE(accounts.find("sender \"Ann Lee\""), std::string::npos) << accounts;
  // Shows two changes in one line: the port and encryption from the modify, and the default moved
  // here from the public account.
  EXPECT_NE(accounts.find("SMTP smtp.home.cn:465 ssl, default"), std::string::npos) << accounts;
  EXPECT_EQ(accounts.find("bo@qq.com"), std::string::npos) << accounts;
  const CtlRun listed = Ctl({"--json", "account", "list"});
  EXPECT_NE(listed.out.find("\"address\": \"ann@home.cn\", \"status\": 0"), std::string::npos)
      << listed.out;
}

TEST_F(ControlCommandTest, SenderFilterEntriesAndItsModeChangeThroughTheService) {
  // The domain has no dot, which fails the address check as a@bcn does for accounts.
  EXPECT_EQ(Ctl({"filter", "add", "black", "spam@ads"}).code, 65);
  // White mode is refused while the white list is empty. The same command succeeds further down,
  // once an address is on the list.
  const CtlRun guarded = Ctl({"filter", "mode", "white"});
  EXPECT_EQ(guarded.code, 65);
  EXPECT_NE(guarded.err.find("the white list holds no address"), std::string::npos) << guarded.err;
  EXPECT_EQ(Ctl({"filter", "add", "black", "spam@ads.com"}).code, 0);
  // Differs from the stored entry only in case and still counts as a duplicate.
  const CtlRun twice = Ctl({"filter", "add", "black", "SPAM@ads.com"});
  EXPECT_EQ(twice.code, 69);
  EXPECT_NE(twice.err.find("on the list already"), std::string::npos) << twice.err;
  EXPECT_EQ(Ctl({"filter", "add", "white", "boss@work.cn"}).code, 0);
  // Replaces the address under the same id, so the white list keeps one entry and the switch to
  // white mode stays possible.
  EXPECT_EQ(Ctl({"filter", "modify", IdOf("filter", "boss@work.cn"), "white", "chef@work.cn"}).code,
            0);
  EXPECT_EQ(Ctl({"filter", "remove", "spam@ads.com"}).code, 0);
  EXPECT_EQ(Ctl({"filter", "mode", "white"}).code, 0);
  const std::string filters = ServiceShows("filter");
  EXPECT_NE(filters.find("chef@work.cn"), std::string::npos) << filters;
  // The old address must be gone, which tells a replaced entry from one added beside it.
  EXPECT_EQ(filters.find("boss@work.cn"), std::string::npos) << filters;
  EXPECT_EQ(filters.find("spam@ads.com"), std::string::npos) << filters;
  // The service keeps the mode as a number; 2 is what it holds after the switch to white.
  EXPECT_NE(ServiceConfig().find("filtertype=2"), std::string::npos) << ServiceConfig();
  const CtlRun listed = Ctl({"filter", "list"});
  EXPECT_NE(listed.out.find("mode: white"), std::string::npos) << listed.out;
  // The leading tab ties the match to the columns after the id, the same layout that IdOf relies
  // on.
  EXPECT_NE(listed.out.find("\twhite\tchef@work.cn"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace orv
