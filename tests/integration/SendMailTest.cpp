// Sending end to end over real TCP: a mail written with orvantide-sendmail
// goes from the client's Outbox through orvantide-service to a --sendmail
// stand-in and by push to another user's client, and the client keeps it
// in Sent; a refusal puts it back into Drafts, from where it is sent again,
// once. Mail written while the client is stopped, a service out of reach
// and a connection cut before or after the service took the mail leave it
// waiting in the Outbox, and the queue sends it once after its back-off
// (on the manual clock). A mail too large for the service goes back to
// Drafts at once with a notice; a service that offers no extensions gets
// the request as it has always been.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "events/Events.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/RunPython.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ClientHarness;
using test::Eventually;
using test::HeadlessProcess;

// Prints each message of a Maildir the way a mail program shows it.
constexpr char kReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in sorted(box.keys()):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    print("from:", msg["from"])
    print("to:", msg["to"])
    print("subject:", msg["subject"])
    print("body:", repr(msg.get_body(preferencelist=("plain",)).get_content()))
)py";

// Where a relay cuts a request that sends a mail.
enum class Cut {
  kHalfRequest,  // after half of its bytes reached the service
  kAnswer,       // after the whole request: the service took it, its answer is lost
};

// Between a client and the service's HTTP port: passes every exchange on
// (and keeps what passed), except that it cuts the first `cuts` requests
// that send a mail, closing both connections.
class CuttingRelay {
 public:
  CuttingRelay(int servicePort, int cuts, Cut cut = Cut::kHalfRequest)
      : servicePort_(servicePort),
        cutsLeft_(cuts),
        cut_(cut),
        server_([this](test::PeerConnection& client) { Relay(client); }) {}
  int port() const { return server_.port(); }
  std::vector<std::string> requests() { return server_.requests(); }
  std::vector<std::string> answers() {
    std::lock_guard<std::mutex> guard(mutex_);
    return answers_;
  }

 private:
  void Relay(test::PeerConnection& client) {
    const std::string request = client.ReadRequest();
    if (request.empty()) return;
    test::PeerConnection service(test::ConnectTo(servicePort_));
    const bool sendsMail =
        request.find("operation=\"Create\"><type value=\"Email\"") != std::string::npos;
    const bool cut = sendsMail && cutsLeft_.fetch_sub(1) > 0;
    if (cut && cut_ == Cut::kHalfRequest) {
      service.Write(std::string_view(request).substr(0, request.size() / 2));
      return;  // both connections close here, the answer never comes
    }
    service.Write(request);
    std::string answer;
    service.AwaitClosedByClient(&answer);
    if (cut) return;  // the service has answered; the client never hears it
    {
      std::lock_guard<std::mutex> guard(mutex_);
      answers_.push_back(answer);
    }
    client.Write(answer);
  }

  const int servicePort_;
  std::atomic<int> cutsLeft_;
  const Cut cut_;
  std::mutex mutex_;
  std::vector<std::string> answers_;
  test::ScriptedServer server_;
};

class SendMailTest : public ::testing::Test {
 protected:
  // The service with a stand-in mail system that records each run, its
  // argv and its input, and exits with `status` (until told otherwise).
  void StartService(int status, std::vector<std::string> extra = {}) {
    const std::string script = serviceDir_.path() + "sendmail.sh";
    std::ofstream(script) << "#!/bin/sh\necho run >> " << serviceDir_.path()
                          << "runs\nprintf '%s\\n' \"$@\" >> " << serviceDir_.path()
                          << "args\ncat >> " << serviceDir_.path() << "message\nexit $(cat "
                          << serviceDir_.path() << "status)\n";
    ::chmod(script.c_str(), 0700);
    SetMailSystemStatus(status);
    extra.insert(extra.begin(), {"--sendmail", script});
    ASSERT_TRUE(service_.Start({}, extra));
  }
  // Alice's client: registered (its tunnel open), with the mailbox account
  // alice@163.com from the service. Its exchanges go to `httpPort` (0: the
  // service's port). A `download` setting other than 0 is hers from the start.
  void StartAlice(int httpPort = 0, std::int32_t download = 0) {
    test::ServicePorts ports = service_.ports();
    if (httpPort != 0) ports.http = httpPort;
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), ports));
    client_ = std::make_unique<ClientHarness>(clientDir_.path());
    ASSERT_EQ(client_->result(), S_OK);
    if (download != 0) client_->app().GetSettings().Lock()->sync.download = download;
    ASSERT_EQ(client_->app().GetEventReporter().PostEvent(std::make_unique<EventRegister>(
                  "alice_01", "secret", client_->screen().handle())),
              S_OK);
    ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == 1; }));
    ASSERT_TRUE(Eventually([&] { return service_.CountInLog("tunnel: open for alice_01") == 1; }));
    ASSERT_EQ(service_.CommandWithInput({"account", "add", "alice_01", "alice@163.com"}, "pw\n"),
              0);
    ASSERT_TRUE(
        Eventually([&] { return client_->app().GetSettings().Lock()->accounts.size() == 1; }));
  }
  // Bob (bob_lee), a second user of the service with the mailbox account
  // bob@example.net, runs his own client: orvantided, registered, holding
  // its tunnel. (A process of its own, as on Bob's machine: two clients in
  // one process would share GLib's allocator and caches, whose locks the
  // thread sanitizer cannot see.)
  void StartBob() {
    ASSERT_EQ(::chmod(bobRuntime_.path().c_str(), 0700), 0);
    ASSERT_TRUE(test::WriteSiteFile(bobDir_.path(), service_.ports()));
    HeadlessProcess setup(bobDir_.path(), bobRuntime_.path(), bobRuntime_.File("register.err"));
    ASSERT_EQ(setup.Run({"--register", "bob_lee"}, "secret12\n"), 0) << setup.Stderr();
    // The set-up may end before its own tunnel is open; the run's is the one
    // that counts.
    const int setUpTunnels = service_.CountInLog("tunnel: open for bob_lee");
    bob_ = std::make_unique<HeadlessProcess>(bobDir_.path(), bobRuntime_.path(),
                                             bobRuntime_.File("bob.err"));
    ASSERT_TRUE(bob_->Start());
    ASSERT_TRUE(bob_->AwaitStderr("service state 0x8022: working normally")) << bob_->Stderr();
    ASSERT_TRUE(
        Eventually([&] { return service_.CountInLog("tunnel: open for bob_lee") > setUpTunnels; }));
    ASSERT_EQ(
        service_.CommandWithInput({"account", "add", "bob_lee", "bob@example.net", "--receive",
                                   "pop.example.net", "--send", "smtp.example.net"},
                                  "pw\n"),
        0);
  }
  void SetMailSystemStatus(int status) {
    std::ofstream(serviceDir_.path() + "status") << status << "\n";
  }
  // The service and alice_01's client with the account alice@163.com.
  void Start(int status) {
    StartService(status);
    StartAlice();
  }
  // Runs one more exchange of alice_01's client, a mail list, and waits until
  // the engine has taken it up. A list ranks below a send, so the engine
  // takes it only after every send still waiting (a second one, or its own
  // repeat of the first) has run and been answered: counted after this, a
  // late second send shows.
  void AwaitAnExchangeAfterTheSends() {
    const int lists = client_->operations().Count(kCatMail, kOpList);
    ASSERT_EQ(client_->app().GetEventReporter().PostEvent(std::make_unique<EventListEmail>()),
              S_OK);
    ASSERT_TRUE(Eventually([&] { return client_->operations().Count(kCatMail, kOpList) > lists; }));
  }
  // orvantide-sendmail, as a mail program runs it.
  // orvantide-sendmail, as a mail program runs it (for alice_01's client
  // unless `dir` names another program directory).
  int Sendmail(const std::string& message, std::string dir = {}) {
    if (dir.empty()) dir = clientDir_.path();
    const std::string input = dir + "mail.txt";
    std::ofstream(input) << message;
    const std::string command =
        std::string(ORV_SENDMAIL_BINARY) + " -t -oi --dir " + dir + " < " + input;
    return std::system(command.c_str());
  }
  std::string AliceRoot() { return client_->app().GetMailDirectory() + "墨隼/"; }
  std::string BobRoot() { return bobDir_.path() + "mail/墨隼/"; }
  // The mail files of a Maildir folder ("" for the Inbox).
  std::vector<fs::path> Files(const std::string& root, const std::string& folder) {
    std::vector<fs::path> files;
    for (const char* sub : {"/new", "/cur"}) {
      const fs::path dir = root + folder + sub;
      if (!fs::exists(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    }
    return files;
  }
  std::size_t Count(const std::string& folder) { return Files(AliceRoot(), folder).size(); }
  std::string Recorded(const char* name) {
    std::ifstream in(serviceDir_.path() + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Waits until the service's queue has run the mail system and logged
  // the outcome (and says whether it ran exactly once).
  bool HandedOnOnce() {
    return Eventually([&] { return service_.CountInLog("outbox: mail ") >= 1; }) &&
           Recorded("runs") == "run\n";
  }
  std::string BobLog() {
    std::string content;
    (void)ReadWholeFile(bobDir_.path() + "log.txt", content);  // a file not written yet is empty
    return content;
  }
  // What a mail program shows of Bob's Inbox.
  std::string BobReads() {
    return test::RunPython(bobDir_.path() + "reader.py", kReader, BobRoot());
  }
  // Whether the one draft carries the Seen flag in its file name.
  bool DraftSeen() {
    const std::vector<fs::path> drafts = Files(AliceRoot(), ".Drafts");
    if (drafts.empty()) return false;
    const std::string name = drafts[0].filename().string();
    const auto info = name.find(":2,");
    return info != std::string::npos && name.find('S', info) != std::string::npos;
  }
  // What a mail program does when the user moves a draft into the Outbox.
  void MoveDraftToOutbox() {
    const fs::path draft = Files(AliceRoot(), ".Drafts").at(0);
    fs::rename(draft, AliceRoot() + ".Outbox/cur/" + draft.filename().string());
  }

  // Waits until the queue has set its wait for the back-off of a mail
  // that failed now, then lets that time pass.
  void PassTheBackOff(std::int64_t ms) {
    ManualClock& clock = clock_->clock();
    ASSERT_TRUE(clock.AwaitDeadline(clock.SteadyMs() + ms)) << client_->ClientLog();
    clock.Advance(ms);
  }
  // How many attempts failed and left the mail waiting in the Outbox.
  int Failures() {
    const std::string log = client_->ClientLog();
    const std::string line = "A mail could not be sent and waits";
    int count = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  }

  void SendThroughRelay(const std::vector<std::string>& extra, std::string& head, bool& announced);
  void AnswerListMail(const std::vector<std::string>& extra);

  std::unique_ptr<test::ClockScope> clock_;  // installed before the client, gone after it
  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  test::TempDir bobDir_;
  test::TempDir bobRuntime_;
  test::ServiceProcess service_{serviceDir_.path()};
  std::unique_ptr<CuttingRelay> relay_;
  std::unique_ptr<ClientHarness> client_;
  std::unique_ptr<HeadlessProcess> bob_;
};

constexpr char kMail[] =
    "From: alice@163.com\nTo: Out <out@example.org>\nSubject: =?utf-8?B?5ZGo5pyr?=\n\n周末见\n";

// The attributes after `time` of the request for kMail.
constexpr char kSentHeadTail[] =
    "\" subject=\"周末\" from=\"&quot;alice&quot; &lt;alice@163.com&gt;\" "
    "to=\"&quot;Out&quot; &lt;out@example.org&gt;\"";

TEST_F(SendMailTest, AMailWrittenWithSendmailReachesTheMailSystemOnceAndIsKeptInSent) {
  Start(0);
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  AwaitAnExchangeAfterTheSends();
  EXPECT_EQ(Count(".Outbox"), 0u);
  ASSERT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\nout@example.org\n");
  const std::string message = Recorded("message");
  EXPECT_NE(message.find("5ZGo5pyr6KeB"), std::string::npos) << message;  // 周末见, base64
  EXPECT_NE(message.find("alice@163.com"), std::string::npos) << message;
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
  EXPECT_EQ(client_->app().GetSettings().Lock()->statistics.mailOut, 1u);
}

// The mail system cannot take the mail yet (exit 75): the service has taken
// it all the same, so it is sent, and waits in the service's queue.
TEST_F(SendMailTest, AMailTheMailSystemCannotTakeYetIsSentAndWaitsInTheServiceQueue) {
  Start(75);
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  EXPECT_TRUE(Eventually([&] {
    return service_.CountInLog("exited with status 75; tried again in 60 s") == 1;
  })) << service_.Log();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(Count(".Drafts"), 0u);
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
}

// To Bob, a user of the same service, and to an outside address.
constexpr char kMailToBob[] =
    "From: alice@163.com\n"
    "To: Bob <bob@example.net>, Out <out@example.org>\n"
    "Subject: =?utf-8?B?5ZGo5pyr6IGa5Lya?=\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "周六下午三点，老地方见。\n";

TEST_F(SendMailTest, AMailToAUserHereAndOutsideArrivesByPushAndAtTheMailSystemOnce) {
  StartService(0);
  StartAlice();
  StartBob();
  ASSERT_EQ(Sendmail(kMailToBob), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == 1; })) << BobLog();
  AwaitAnExchangeAfterTheSends();
  // From is alice_01's account as the service knows it, whatever the mail said.
  EXPECT_EQ(BobReads(),
            "from: alice <alice@163.com>\n"
            "to: Bob <bob@example.net>, Out <out@example.org>\n"
            "subject: 周末聚会\n"
            "body: '周六下午三点，老地方见。\\n'\n");
  // Only the outside address went to the mail system, once.
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\nout@example.org\n");
  EXPECT_NE(Recorded("message").find("Subject: =?"), std::string::npos) << Recorded("message");
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(service_.CountInLog("Create Email alice_01"), 1) << service_.Log();
  EXPECT_EQ(service_.CountInLog("delivered to 1 user(s) here, 1 address(es) queued"), 1);
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

TEST_F(SendMailTest, AConnectionCutWhileSendingKeepsTheMailInTheOutboxUntilItIsSentOnce) {
  clock_ = std::make_unique<test::ClockScope>();
  StartService(0);
  relay_ = std::make_unique<CuttingRelay>(service_.ports().http, 1);
  StartAlice(relay_->port());
  StartBob();
  ASSERT_EQ(Sendmail(kMailToBob), 0);
  ASSERT_TRUE(Eventually([&] { return Failures() == 1; })) << client_->ClientLog();
  ASSERT_TRUE(Eventually([&] { return service_.CountInLog("http: body truncated") == 1; }));
  EXPECT_EQ(Count(".Outbox"), 1u);
  EXPECT_EQ(Count(".Drafts"), 0u);
  EXPECT_EQ(Count(".Sent"), 0u);
  EXPECT_EQ(service_.CountInLog("Create Email alice_01"), 0);
  EXPECT_EQ(Recorded("runs"), "");
  EXPECT_EQ(Files(BobRoot(), "").size(), 0u);

  PassTheBackOff(60 * 1000);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == 1; })) << BobLog();
  AwaitAnExchangeAfterTheSends();
  EXPECT_NE(BobReads().find("subject: 周末聚会\n"), std::string::npos) << BobReads();
  EXPECT_EQ(Count(".Drafts"), 0u);
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(service_.CountInLog("Create Email alice_01"), 1) << service_.Log();
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\nout@example.org\n");
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 2);
}

// The service took the mail and delivered it; its answer was lost. The
// client sends it again with the same Message-ID, and the service answers
// success without delivering it a second time.
TEST_F(SendMailTest, ACutAfterTheServiceTookTheMailGivesOneDelivery) {
  clock_ = std::make_unique<test::ClockScope>();
  StartService(0);
  relay_ = std::make_unique<CuttingRelay>(service_.ports().http, 1, Cut::kAnswer);
  StartAlice(relay_->port());
  StartBob();
  ASSERT_EQ(Sendmail(kMailToBob), 0);
  ASSERT_TRUE(Eventually([&] { return Failures() == 1; })) << client_->ClientLog();
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == 1; })) << BobLog();
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(Count(".Outbox"), 1u);

  PassTheBackOff(60 * 1000);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  AwaitAnExchangeAfterTheSends();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(Count(".Drafts"), 0u);
  EXPECT_EQ(service_.CountInLog("was taken before, nothing delivered again"), 1) << service_.Log();
  EXPECT_EQ(service_.CountInLog("delivered to 1 user(s) here"), 1) << service_.Log();
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 2);
  // Both requests carried the same Message-ID, and the mail handed on has it.
  std::vector<std::string> ids;
  for (const std::string& request : relay_->requests()) {
    const auto at = request.find("messageid=\"&lt;");
    if (at == std::string::npos) continue;
    const auto start = at + std::string("messageid=\"&lt;").size();
    ids.push_back(request.substr(start, request.find("&gt;", start) - start));
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_NE(Recorded("message").find("Message-Id: <" + ids[0] + ">"), std::string::npos)
      << Recorded("message");
}

// The service is out of reach twice; each failure waits longer (1, then 2
// minutes), and the mail arrives once when the service is back.
TEST_F(SendMailTest, AServiceOutOfReachGetsTheMailOnceAfterTheBackOff) {
  clock_ = std::make_unique<test::ClockScope>();
  Start(0);
  const test::ServicePorts ports = service_.ports();
  service_.Stop();
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Failures() == 1; })) << client_->ClientLog();
  PassTheBackOff(60 * 1000);
  ASSERT_TRUE(Eventually([&] { return Failures() == 2; })) << client_->ClientLog();
  EXPECT_EQ(Count(".Outbox"), 1u);
  ASSERT_TRUE(service_.Start(ports, {"--sendmail", serviceDir_.path() + "sendmail.sh"}));
  PassTheBackOff(120 * 1000);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  AwaitAnExchangeAfterTheSends();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(Count(".Drafts"), 0u);
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 3);
}

// orvantided, started while the service is out of reach, says on standard
// error that a mail written meanwhile waits and why.
TEST_F(SendMailTest, TheHeadlessClientSaysHowManyMailsWaitAndWhy) {
  StartService(0);
  StartBob();
  service_.Stop();
  bob_.reset();
  bob_ = std::make_unique<HeadlessProcess>(bobDir_.path(), bobRuntime_.path(),
                                           bobRuntime_.File("bob2.err"));
  ASSERT_TRUE(bob_->Start());
  ASSERT_TRUE(bob_->AwaitStderr("not logged in")) << bob_->Stderr();
  ASSERT_EQ(
      Sendmail("From: bob@example.net\nTo: out@example.org\nSubject: s\n\nb\n", bobDir_.path()), 0);
  EXPECT_TRUE(bob_->AwaitStderr("1 mail in the Outbox: 1 until logged in")) << bob_->Stderr();
}

// Written while the client was not running: it waits in the Outbox and is
// sent once the client has logged in again.
TEST_F(SendMailTest, AMailWrittenWhileTheClientIsStoppedIsSentAfterTheStart) {
  Start(0);
  const UserRecord user = client_->app().GetSettings().Lock()->user;
  client_.reset();
  ASSERT_EQ(Sendmail(kMail), 0);
  client_ = std::make_unique<ClientHarness>(clientDir_.path());
  ASSERT_EQ(client_->result(), S_OK);
  EXPECT_EQ(Count(".Outbox"), 1u);
  EXPECT_EQ(Count(".Drafts"), 0u);
  ASSERT_EQ(client_->app().GetEventReporter().PostEvent(
                std::make_unique<EventLogin>(user, client_->screen().handle())),
            S_OK);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  AwaitAnExchangeAfterTheSends();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
}

// 20 MB against the service's 16 MiB: not sent, back in Drafts at once,
// and a notice in the Inbox names the limit.
TEST_F(SendMailTest, AMailTooLargeForTheServiceGoesBackToDraftsWithANotice) {
  Start(0);
  const std::string attachment(20 * 1000 * 1000, 'x');
  const std::string mail =
      "From: alice@163.com\nTo: Out <out@example.org>\nSubject: big\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n"
      "see the file\n--b\nContent-Type: application/octet-stream\n"
      "Content-Disposition: attachment; filename=\"big.bin\"\n\n" +
      attachment + "\n--b--\n";
  ASSERT_EQ(Sendmail(mail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Drafts") == 1 && Count("") == 1; }))
      << client_->ClientLog();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(service_.CountInLog("Create Email alice_01"), 0);
  std::string notice;
  ASSERT_TRUE(ReadWholeFile(Files(AliceRoot(), "").at(0).string(), notice));
  EXPECT_NE(notice.find("Undelivered mail: big"), std::string::npos) << notice;
  EXPECT_NE(notice.find("16777216"), std::string::npos) << notice;
}

// The `head` element of the send request a mail written with sendmail
// gives, through a relay that keeps what passes, and whether any answer
// announced extensions. `extra`: more options of the service.
void SendMailTest::SendThroughRelay(const std::vector<std::string>& extra, std::string& head,
                                    bool& announced) {
  StartService(0, extra);
  relay_ = std::make_unique<CuttingRelay>(service_.ports().http, 0);
  StartAlice(relay_->port());
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  std::string sent;
  for (const std::string& request : relay_->requests()) {
    if (request.find("operation=\"Create\"><type value=\"Email\"") != std::string::npos) {
      sent = request;
    }
  }
  const auto at = sent.find("<head ");
  ASSERT_NE(at, std::string::npos);
  head = sent.substr(at, sent.find('>', at) - at);
  announced = false;
  for (const std::string& answer : relay_->answers()) {
    announced = announced || answer.find("<extensions") != std::string::npos;
  }
}

constexpr char kHeadStart[] = "<head account=\"alice@163.com\" time=\"";

// A service started with --no-extensions announces nothing at login; the
// client's request carries exactly the attributes it always had.
TEST_F(SendMailTest, WithoutTheExtensionsTheRequestIsAsItHasAlwaysBeen) {
  std::string head;
  bool announced = true;
  SendThroughRelay({"--no-extensions"}, head, announced);
  EXPECT_FALSE(announced);
  EXPECT_EQ(head.rfind(kHeadStart, 0), 0u) << head;
  EXPECT_EQ(head.substr(head.find("\" subject=")), kSentHeadTail) << head;
}

// With the extensions the same mail carries its Message-ID, last.
TEST_F(SendMailTest, WithTheExtensionsTheRequestCarriesTheMessageId) {
  std::string head;
  bool announced = false;
  SendThroughRelay({}, head, announced);
  EXPECT_TRUE(announced);
  EXPECT_EQ(head.rfind(kHeadStart, 0), 0u) << head;
  const std::string tail = head.substr(head.find("\" subject="));
  EXPECT_EQ(tail.rfind(std::string(kSentHeadTail) + " messageid=\"&lt;", 0), 0u) << tail;
}

// A list mail carol sent to alice; replies are to go to the list, which is
// bob's address here.
constexpr char kListMail[] =
    "From: Carol <carol@example.org>\n"
    "To: alice@163.com\n"
    "Reply-To: Plans <bob@example.net>\n"
    "List-Id: Plans <plans.example.net>\n"
    "Subject: plan\n"
    "Date: Thu, 2 Oct 2008 00:30:00 +0800\n"
    "Message-ID: <r1@example.org>\n"
    "References: <r0@example.org>\n"
    "\n"
    "Saturday?\n";

// What a mail program does when the user answers the one mail of alice's
// Inbox: a reply to its Reply-To (else its From) that names it in
// In-Reply-To and References. Prints the reply.
constexpr char kReplier[] = R"py(
import mailbox, sys, email.policy, email.message, email.utils
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
original = email.message_from_bytes(box.get_bytes(sorted(box.keys())[0]),
                                    policy=email.policy.default)
reply = email.message.EmailMessage()
reply["From"] = "alice@163.com"
reply["To"] = original["reply-to"] or original["from"]
reply["Subject"] = "Re: " + original["subject"]
reply["Message-ID"] = "<reply1@163.com>"
if original["message-id"]:
    reply["In-Reply-To"] = original["message-id"]
    reply["References"] = " ".join(filter(None, [original["references"], original["message-id"]]))
reply.set_content("Saturday it is.\n")
sys.stdout.write(reply.as_string())
)py";

// Prints the threading headers of each message of a Maildir.
constexpr char kThreadReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in sorted(box.keys()):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    for name in ("message-id", "in-reply-to", "references", "reply-to", "list-id", "to"):
        print(name + ":", msg[name])
)py";

// Alice gets kListMail and answers it with orvantide-sendmail; every
// exchange of her client passes the relay.
void SendMailTest::AnswerListMail(const std::vector<std::string>& extra) {
  StartService(0, extra);
  relay_ = std::make_unique<CuttingRelay>(service_.ports().http, 0);
  StartAlice(relay_->port());
  StartBob();
  ASSERT_EQ(service_.CommandWithInput({"deliver", "alice_01"}, kListMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count("") == 1; })) << client_->ClientLog();
  const std::string reply =
      test::RunPython(clientDir_.path() + "replier.py", kReplier, AliceRoot());
  ASSERT_NE(reply.find("Subject: Re: plan\n"), std::string::npos) << reply;
  ASSERT_EQ(Sendmail(reply), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
}

// The reply threads under the mail it answers in the recipient's Maildir,
// and goes where the mail's Reply-To says.
TEST_F(SendMailTest, AReplyToADeliveredMailThreadsUnderItInTheRecipientsMaildir) {
  AnswerListMail({});
  EXPECT_EQ(test::RunPython(clientDir_.path() + "threads.py", kThreadReader, AliceRoot()),
            "message-id: <r1@example.org>\n"
            "in-reply-to: None\n"
            "references: <r0@example.org>\n"
            "reply-to: Plans <bob@example.net>\n"
            "list-id: Plans <plans.example.net>\n"
            "to: alice@163.com\n");
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == 1; })) << BobLog();
  EXPECT_EQ(test::RunPython(bobDir_.path() + "threads.py", kThreadReader, BobRoot()),
            "message-id: <reply1@163.com>\n"
            "in-reply-to: <r1@example.org>\n"
            "references: <r0@example.org> <r1@example.org>\n"
            "reply-to: None\n"
            "list-id: None\n"
            "to: Plans <bob@example.net>\n");
  EXPECT_EQ(Recorded("runs"), "");  // bob is a user here: nothing went outside
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

// Without the extensions alice's client stores the mail as the basic
// protocol gives it (no Reply-To, a Message-ID of its own), so the reply
// goes to carol, outside; no exchange carries anything beyond the basic
// protocol.
TEST_F(SendMailTest, WithoutTheExtensionsTheReplyExchangesOnlyTheBasicProtocol) {
  AnswerListMail({"--no-extensions"});
  const std::string stored =
      test::RunPython(clientDir_.path() + "threads.py", kThreadReader, AliceRoot());
  EXPECT_NE(stored.find("@orvantide>\nin-reply-to: None\nreferences: None\nreply-to: None\n"),
            std::string::npos)
      << stored;
  AwaitAnExchangeAfterTheSends();
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\ncarol@example.org\n");
  EXPECT_EQ(Recorded("message").find("In-Reply-To"), std::string::npos) << Recorded("message");
  std::vector<std::string> exchanges = relay_->requests();
  const std::vector<std::string> answers = relay_->answers();
  exchanges.insert(exchanges.end(), answers.begin(), answers.end());
  int mails = 0;
  for (const std::string& exchange : exchanges) {
    const bool mail = exchange.find("<email") != std::string::npos;
    mails += mail ? 1 : 0;
    for (const char* beyond : {"<extensions", " messageid=", " inreplyto=", " references=",
                               " replyto=", " listid=", " listpost=", " type=\""}) {
      if (mail || beyond[0] == '<') {
        EXPECT_EQ(exchange.find(beyond), std::string::npos) << beyond << " in " << exchange;
      }
    }
  }
  EXPECT_EQ(mails, 2);  // the fetch answer and the send request
  EXPECT_TRUE(Files(BobRoot(), "").empty());
}

// Prints each message of a Maildir part by part, by subject: the body a
// reader shows, then each attachment's type, name and content.
constexpr char kPartReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
messages = [email.message_from_bytes(box.get_bytes(k), policy=email.policy.default)
            for k in box.keys()]
for msg in sorted(messages, key=lambda m: str(m["subject"])):
    body = msg.get_body(preferencelist=("plain",))
    print(msg["subject"], "|", repr(body.get_content() if body is not None else None))
    for part in msg.iter_attachments():
        if part["x-orvantide-pending"]:
            content = "pending " + part["x-orvantide-pending-type"] + " " + part["x-orvantide-pending-name"]
        elif part.get_content_type() == "message/rfc822":
            content = "mail " + str(part.get_payload()[0]["subject"])
        else:
            content = repr(part.get_content()[:24])
        print("  ", part.get_content_type(), part.get_filename(), content)
    if msg.defects:
        print("  defects:", msg.defects)
)py";

std::string MimeMail(const std::string& subject, const std::string& from, const std::string& to,
                     const std::string& rest) {
  return "From: " + from + "\nTo: " + to + "\nSubject: " + subject + "\nMIME-Version: 1.0\n" + rest;
}

// The shapes of mail, after the headers: HTML only, alternatives, nested
// multiparts, a forwarded mail, attachments of their own types.
const std::pair<const char*, std::string> kShapes[] = {
    {"1 html only",
     "Content-Type: text/html; charset=utf-8\n\n<html><body><p>Hello <b>world</b></p>"
     "<p>周末见</p></body></html>\n"},
    {"2 alternative",
     "Content-Type: multipart/alternative; boundary=\"a\"\n\n--a\nContent-Type: text/plain\n\n"
     "plain text\n--a\nContent-Type: text/html\n\n<p>plain <i>text</i></p>\n--a--\n"},
    {"3 html alternative",
     "Content-Type: multipart/alternative; boundary=\"a\"\n\n--a\nContent-Type: text/html\n\n"
     "<p>only html</p>\n--a--\n"},
    {"4 nested",
     "Content-Type: multipart/mixed; boundary=\"m\"\n\n--m\n"
     "Content-Type: multipart/alternative; boundary=\"a\"\n\n--a\nContent-Type: text/plain\n\n"
     "see the plan\n--a\nContent-Type: text/html\n\n<p>see the plan</p>\n--a--\n--m\n"
     "Content-Type: application/pdf; name=\"plan.pdf\"\nContent-Disposition: attachment; "
     "filename=\"plan.pdf\"\n\n%PDF-1.4\n--m--\n"},
    {"5 forwarded",
     "Content-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain\n\n"
     "see below\n--m\nContent-Type: message/rfc822\n\nFrom: dan@example.org\n"
     "Subject: inner\n\ninner text\n--m--\n"},
    {"6 types",
     "Content-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain\n\n"
     "two files\n--m\nContent-Type: image/png\nContent-Disposition: attachment; "
     "filename=\"dot.png\"\nContent-Transfer-Encoding: base64\n\niVBORw0K\n--m\n"
     "Content-Type: text/csv\nContent-Disposition: attachment; filename=\"list.csv\"\n\n"
     "a,b\n--m--\n"},
};

// Each shape delivered to alice (who downloads mail whole) reaches her
// Maildir part by part.
TEST_F(SendMailTest, ReceivedMimeShapesArriveWithEveryPart) {
  StartService(0);
  StartAlice(0, 3);
  for (const auto& [subject, rest] : kShapes) {
    ASSERT_EQ(
        service_.CommandWithInput({"deliver", "alice_01"},
                                  MimeMail(subject, "carol@example.org", "alice@163.com", rest)),
        0);
  }
  ASSERT_TRUE(Eventually([&] { return Count("") == std::size(kShapes); })) << client_->ClientLog();
  EXPECT_EQ(test::RunPython(clientDir_.path() + "parts.py", kPartReader, AliceRoot()),
            "1 html only | 'Hello world\\n\\n周末见\\n'\n"
            "   text/html part1.html '<html><body><p>Hello <b>'\n"
            "2 alternative | 'plain text'\n"
            "3 html alternative | 'only html\\n'\n"
            "   text/html part1.html '<p>only html</p>'\n"
            "4 nested | 'see the plan'\n"
            "   application/pdf plan.pdf b'%PDF-1.4'\n"
            "5 forwarded | 'see below'\n"
            "   message/rfc822 inner.eml mail inner\n"
            "6 types | 'two files'\n"
            "   image/png dot.png b'\\x89PNG\\r\\n'\n"
            "   text/csv list.csv 'a,b'\n");
}

// Each shape alice's mail program writes reaches bob, another user here,
// part by part: HTML as its text and the HTML beside it, a forwarded mail
// as an attachment (bob's client fetches heads and the start of bodies:
// his attachments wait, each with its type and name).
TEST_F(SendMailTest, SentMimeShapesReachTheRecipientWithEveryPart) {
  StartService(0);
  StartAlice();
  StartBob();
  for (const auto& [subject, rest] : kShapes) {
    ASSERT_EQ(Sendmail(MimeMail(subject, "alice@163.com", "bob@example.net", rest)), 0);
  }
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == std::size(kShapes); }))
      << BobLog();
  EXPECT_EQ(test::RunPython(bobDir_.path() + "parts.py", kPartReader, BobRoot()),
            "1 html only | 'Hello world\\n\\n周末见\\n'\n"
            "   text/plain None pending text/html message.html\n"
            "2 alternative | 'plain text\\n'\n"
            "3 html alternative | 'only html\\n'\n"
            "   text/plain None pending text/html message.html\n"
            "4 nested | 'see the plan'\n"
            "   text/plain None pending application/pdf plan.pdf\n"
            "5 forwarded | 'see below'\n"
            "   text/plain None pending message/rfc822 inner.eml\n"
            "6 types | 'two files'\n"
            "   text/plain None pending image/png dot.png\n"
            "   text/plain None pending text/csv list.csv\n");
}

// The mail system refuses the mail for good: the user here has it, and the
// sender gets a notice in the Inbox, by push, with the mail attached.
TEST_F(SendMailTest, AMailTheMailSystemRefusesComesBackToItsSender) {
  StartService(67);
  StartAlice();
  StartBob();
  ASSERT_EQ(Sendmail(kMailToBob), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  ASSERT_TRUE(Eventually([&] { return Files(BobRoot(), "").size() == 1; })) << BobLog();
  ASSERT_TRUE(Eventually([&] { return Count("") == 1; })) << client_->ClientLog();
  std::ifstream in(Files(AliceRoot(), "").at(0));
  const std::string notice(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(notice.find("Subject: Undelivered mail: "), std::string::npos) << notice;
  EXPECT_TRUE(HandedOnOnce()) << Recorded("runs");
  EXPECT_EQ(service_.CountInLog("given up: the mail system refused it"), 1) << service_.Log();
  EXPECT_EQ(Count(".Drafts"), 0u);
}

}  // namespace
}  // namespace orv
