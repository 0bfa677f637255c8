// The mail family's Create against the in-process service over real TCP:
// the sending account checked, the mail rebuilt, delivered to users of the
// service, queued for the mail system and handed to a --sendmail stand-in
// off the request (tried again, killed, returned to the sender), and
// refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ServiceFixture.h"
#include "service/base/ServiceCodes.h"
#include "service/cli/Cli.h"
#include "service/mail/MailParser.h"
#include "service/mail/OutgoingQueue.h"
#include "tests/support/Eventually.h"
#include "transport/StreamBuffer.h"

namespace orv::service::test {
namespace {

// Sends mail through the Create request and follows each copy to where it ends up. Send() posts
// the XML and its binary parts as alice_01; recipients whose address belongs to an account here
// are read back with ListedFor(), and the others appear in Outbox(). SendmailTest adds a script
// that plays the mail system, which the queue runs apart from the request. Tests must therefore
// wait for the queue before they read what the script recorded.
class MailSendingTest : public ServiceFixture {
 protected:
  static constexpr std::int64_t kTimeoutMs = 20000;  // of the --sendmail program

  // Starts the service with its own options instead of calling the base SetUp. sendmailPath_ is
  // copied here, so a derived fixture must set it before it calls this.
  void SetUp() override {
    ServiceOptions options = Options();
    options.sendmailPath = sendmailPath_;
    options.sendmailTimeoutMs = kTimeoutMs;
    Start(options);
    alice_ = Register("alice_01");
    Register("bobby_01");
    AddAccount("alice_01", "Alice", "alice@163.com", 0);
    // An account that is not in status 0, to be refused as a sender with E_ACCOUNT_STATE.
    AddAccount("alice_01", "Off", "off@163.com", 2);
    AddAccount("bobby_01", "Bob", "Bob@126.com", 0);
  }
  // The operator's account unless `claim` says the user added it; its id.
  std::int64_t AddAccount(const std::string& user, const std::string& name,
                          const std::string& address, int status,
                          AddressClaim claim = AddressClaim::kByOperator) {
    // Name, login and address are derived from the arguments, as the tests here look only at
    // address, status and claim.
    MailboxAccount account;
    account.name = name;
    account.displayName = name;
    account.address = address;
    account.login = address;
    account.password = "pw";
    account.receive = "pop.example.org";
    account.send = "smtp.example.org";
    EXPECT_EQ(service_->store().accounts().Add(user, account, 10, claim), S_OK);
    // The status is set in a second step, which needs the id that Add puts into `account`.
    if (status != 0) {
      EXPECT_EQ(service_->store().accounts().SetStatus(user, account.id, status), S_OK);
    }
    return account.id;
  }
  // Sends `head` (its attributes and children) with a body part of `body`
  // and one attachment part; returns the answer's result code.
  Result Send(const std::string& headAttributes, const std::string& body = "hello",
              bool withParts = true,
              const std::string& attachmentAttributes = "filename=\"地图.bin\" length=\"3\"") {
    Request request;
    // The head describes the parts and the elements after it point to them: index 1 is the body
    // and index 2 the attachment. The declared body length follows `body`, while the attachment is
    // always the three bytes below.
    const std::string xml =
        "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"Email\"><email>"
        "<head " +
        headAttributes + "><body length=\"" + std::to_string(body.size()) +
        "\"/><attachment order=\"0\" " + attachmentAttributes +
        "/></head>"
        "<body index=\"1\"/><attachment order=\"0\" index=\"2\"/></email></type></request></mxml>";
    EXPECT_EQ(request.document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    // Without parts the XML still refers to indexes 1 and 2, which makes the request one that must
    // be refused.
    if (withParts) {
      const std::vector<std::string> data = {body, std::string("\0\1\2", 3)};
      for (std::size_t i = 0; i < data.size(); ++i) {
        PartRecord part;
        // Indexes count from 1, so that data[0] becomes the body and data[1] the attachment named
        // in the XML.
        part.index = static_cast<std::uint16_t>(i + 1);
        part.length = static_cast<std::uint32_t>(data[i].size());
        auto buffer = std::make_unique<StreamBuffer>(1024);
        buffer->Write(data[i].data(), static_cast<int>(data[i].size()));
        part.data = std::move(buffer);
        request.parts.push_back(std::move(part));
      }
    }
    Exchange exchange;
    Post(HttpPort(), request, alice_, exchange);
    EXPECT_TRUE(exchange.parsed) << exchange.http.status
                                 << ReadFile(Options().dataDir + "/service.log");
    return exchange.response.result;
  }
  // Runs the operator's `outbox list` on the service's data directory. An empty queue prints "no
  // mail waiting", which the tests compare in full.
  std::string Outbox() {
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err, false};
    EXPECT_EQ(RunCommandLine({"outbox", "list", "--data", Options().dataDir}, console), kExitOk)
        << err.str();
    return out.str();
  }
  // Reads the store directly, so it needs no session of that user and leaves the mail listed.
  std::vector<ListedMail> ListedFor(const std::string& user) {
    std::vector<ListedMail> listed;
    EXPECT_EQ(service_->store().mails().Listed(user, listed), S_OK);
    return listed;
  }

  // One head for most cases: the account in capitals, to be matched regardless of case; a `from`
  // that must not be believed; one recipient here; and two outside, one of them in bcc. The time
  // lacks the space after the comma, which the stored mail has.
  static constexpr char kHead[] =
      "account=\"ALICE@163.com\" time=\"Wed,1 Oct 2008 11:04:05 +0800\" subject=\"周末\" "
      "from=\"&quot;Mallory&quot; &lt;boss@example.org&gt;\" "
      "to=\"&quot;Bob&quot; &lt;bob@126.com&gt;\" cc=\"&lt;out@example.org&gt;\" "
      "bcc=\"&lt;hidden@example.org&gt;\"";
  std::string sendmailPath_;
  std::string alice_;
};

TEST_F(MailSendingTest, AUserHereGetsTheMailAndTheOutsideCopyIsQueued) {
  ASSERT_EQ(Send(kHead), S_OK);
  const std::vector<ListedMail> listed = ListedFor("bobby_01");
  ASSERT_EQ(listed.size(), 1u);
  Mail mail;
  ASSERT_EQ(service_->store().mails().Head("bobby_01", listed[0].identity, mail), S_OK);
  EXPECT_EQ(mail.subject, "周末");
  EXPECT_EQ(mail.from, "\"Alice\" <alice@163.com>");  // the checked account, not `from`
  EXPECT_EQ(mail.to, "\"Bob\" <bob@126.com>");
  EXPECT_EQ(mail.cc, "out@example.org");
  // A recipient must not learn of the blind copy, although the queue below does carry its address.
  EXPECT_EQ(mail.bcc, "");
  EXPECT_EQ(mail.time, "Wed, 1 Oct 2008 11:04:05 +0800");
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(mail.attachments[0].fileName, "地图.bin");
  EXPECT_EQ(mail.attachments[0].length, 3);
  // Sending leaves no copy in the sender's own list.
  EXPECT_TRUE(ListedFor("alice_01").empty());
  const std::string queued = Outbox();
  EXPECT_NE(queued.find(" alice_01 alice@163.com "), std::string::npos) << queued;
  EXPECT_NE(queued.find(" to out@example.org hidden@example.org\n"), std::string::npos) << queued;
}

TEST_F(MailSendingTest, RefusedMailIsNeitherDeliveredNorQueued) {
  // An account of another user gives the same code as one that does not exist. The last two lack
  // an account and a usable recipient, and are bad requests.
  const std::vector<std::pair<std::string, Result>> cases = {
      {"account=\"nobody@163.com\" to=\"&lt;bob@126.com&gt;\"", kErrorNoSuchEntry},
      {"account=\"bob@126.com\" to=\"&lt;bob@126.com&gt;\"", kErrorNoSuchEntry},  // bobby_01's
      {"account=\"off@163.com\" to=\"&lt;bob@126.com&gt;\"", E_ACCOUNT_STATE},
      {"to=\"&lt;bob@126.com&gt;\"", kErrorBadRequest},
      {"account=\"alice@163.com\" to=\"Bob\"", kErrorBadRequest},  // no address
  };
  for (const auto& [head, code] : cases) EXPECT_EQ(Send(head), code) << head;
  EXPECT_EQ(Send("account=\"alice@163.com\" to=\"&lt;bob@126.com&gt;\"", "x", false),
            kErrorBadRequest);
  // Four of the heads name a recipient here, so a delivery made before all checks were done would
  // show up in this list.
  EXPECT_TRUE(ListedFor("bobby_01").empty());
  EXPECT_EQ(Outbox(), "no mail waiting\n");
}

TEST_F(MailSendingTest, AnAddressAUserClaimsNeitherSendsNorReceivesUntilProven) {
  MailboxAccount taken;
  // Differs from the stored address in case only, and still counts as taken.
  taken.address = "BOB@126.com";
  EXPECT_EQ(service_->store().accounts().Add("alice_01", taken, 10, AddressClaim::kByUser),
            E_ENTRY_EXISTS);  // bobby_01's
  const std::int64_t ceo =
      AddAccount("alice_01", "CEO", "ceo@bigbank.example", 0, AddressClaim::kByUser);
  const std::int64_t carol =
      AddAccount("bobby_01", "Carol", "carol@126.com", 0, AddressClaim::kByUser);
  // Claims that are not proven may stand side by side: bobby_01 and carol_02 both hold this
  // address for now.
  const std::int64_t rival =
      AddAccount("carol_02", "Mine", "Carol@126.com", 0, AddressClaim::kByUser);
  // The account has status 0, so the refusal comes from the missing proof alone.
  EXPECT_EQ(Send("account=\"ceo@bigbank.example\" to=\"&lt;x@example.org&gt;\""), E_ACCOUNT_STATE);
  EXPECT_EQ(Outbox(), "no mail waiting\n");
  ASSERT_EQ(Send("account=\"alice@163.com\" to=\"&lt;carol@126.com&gt;\""), S_OK);
  EXPECT_TRUE(ListedFor("bobby_01").empty());  // claimed only: the mail goes out
  EXPECT_TRUE(ListedFor("carol_02").empty());
  EXPECT_NE(Outbox().find(" to carol@126.com\n"), std::string::npos);

  ASSERT_EQ(service_->store().accounts().MarkAddressProven("alice_01", ceo), S_OK);
  ASSERT_EQ(service_->store().accounts().MarkAddressProven("bobby_01", carol), S_OK);
  // The first proof wins. Once bobby_01 has the address, the other claim to it can no longer be
  // proven.
  EXPECT_EQ(service_->store().accounts().MarkAddressProven("carol_02", rival), E_ENTRY_EXISTS);
  EXPECT_EQ(service_->store().accounts().MarkAddressProven("alice_01", 999), kErrorNoSuchEntry);
  // The same two addresses as before now work both ways: ceo may send, and mail to carol stays
  // here and reaches only the user who proved the address.
  ASSERT_EQ(Send("account=\"ceo@bigbank.example\" to=\"&lt;CAROL@126.com&gt;\""), S_OK);
  EXPECT_EQ(ListedFor("bobby_01").size(), 1u);
  EXPECT_TRUE(ListedFor("carol_02").empty());
}

TEST_F(MailSendingTest, MailBeyondTheUsersQueueQuotaIsRefusedAndDeliveredNowhere) {
  ServiceOptions options = Options();
  // The quota counts mails and not recipients: the first kHead has two outside addresses and still
  // fits.
  options.maxQueuedMails = 1;
  Start(options);
  ASSERT_EQ(Send(kHead), S_OK);
  EXPECT_EQ(Send(kHead), kErrorOverLimit);
  // The second mail was refused whole, so even the copy for a user here, which needs no queue, was
  // not delivered.
  EXPECT_EQ(ListedFor("bobby_01").size(), 1u);  // the first one only
  EXPECT_NE(Log().find("the outgoing queue is at the user's quota of 1 mails"), std::string::npos)
      << Log();
}

// A stand-in for the local mail system that records its arguments, the
// message, the signal mask and ignored signals its children inherit (those
// of grep), its process group, and exits with the status
// in the file "status" (0 by default); with a file "hang" it waits for a
// child that sleeps, as a program stuck on a network would.
class SendmailTest : public MailSendingTest {
 protected:
  // The path and the finished script must be there before the parent's SetUp, which hands the path
  // to the service.
  void SetUp() override {
    sendmailPath_ = dir_.path() + "sendmail.sh";
    std::ofstream script(sendmailPath_);
    // The script finds its files through the directory written into it. Its group is the fifth
    // field of /proc/PID/stat, cut at spaces, so the script's own name must not contain one. grep
    // reads /proc/self, which is then grep itself, a child of the script.
    script << "#!/bin/sh\nd=" << dir_.path() << "\nprintf '%s\\n' \"$@\" > \"$d/args\"\n"
           << "grep -E '^Sig(Blk|Ign)' /proc/self/status > \"$d/signals\"\n"
           << "echo $$ $(cut -d' ' -f5 /proc/$$/stat) > \"$d/group\"\n"
           << "cat > \"$d/message\"\n"
           << "if [ -e \"$d/hang\" ]; then sleep 600 & echo $! > \"$d/child\"; wait; fi\n"
           << "exit $(cat \"$d/status\" 2>/dev/null || echo 0)\n";
    script.close();
    ::chmod(sendmailPath_.c_str(), 0700);
    MailSendingTest::SetUp();
  }
  std::string Recorded(const char* name) { return ReadFile(dir_.path() + name); }
  // Send returns before the script has run, so this wait has to come before Recorded(). A mail
  // leaves the queue when it is taken and also when it is returned to its sender.
  bool QueueEmpty() {
    return orv::test::Eventually([&] { return Outbox() == "no mail waiting\n"; });
  }
  // Waits until the queue has tried the mail `attempts` times in all.
  bool Tried(int attempts) {
    // The two spaces in front keep "1 attempt(s)" from matching within a larger number such as 11.
    const std::string line = "  " + std::to_string(attempts) + " attempt(s)";
    return orv::test::Eventually([&] { return Outbox().find(line) != std::string::npos; });
  }
};

TEST_F(SendmailTest, OutsideRecipientsGoToTheMailSystemWithoutAShell) {
  ASSERT_EQ(Send(kHead), S_OK);
  EXPECT_EQ(ListedFor("bobby_01").size(), 1u);
  ASSERT_TRUE(QueueEmpty());
  // One argument on each line. The blind recipient is named here and nowhere in the message, and
  // "--" ends the options, so that no address can be read as one.
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\nout@example.org\nhidden@example.org\n");
  const std::string message = Recorded("message");
  EXPECT_EQ(message.find("Bcc"), std::string::npos) << message;
  Mail parsed;
  ASSERT_TRUE(ParseDeliveredMail(message, parsed));
  EXPECT_EQ(parsed.subject, "周末");
  EXPECT_EQ(parsed.from, "\"Alice\" <alice@163.com>");
  EXPECT_EQ(parsed.body, "hello");
  ASSERT_EQ(parsed.attachments.size(), 1u);
  EXPECT_EQ(parsed.attachments[0].data, std::string("\0\1\2", 3));
  // Nothing of the service's blocked or ignored signals (1 to 31; above
  // are the C library's own), a group of its own.
  const std::string signals = Recorded("signals");
  // The first line is "SigBlk:", a tab and 16 hex digits, 24 characters in all, with its line
  // break at 24. The second starts at 25, and its digits at 33. The mask 0x7fffffff keeps the
  // lowest 31 bits, one for each of the signals 1 to 31.
  EXPECT_EQ(signals.substr(0, 24), "SigBlk:\t0000000000000000") << signals;
  EXPECT_EQ(signals.substr(25, 7), "SigIgn:") << signals;
  EXPECT_EQ(std::stoull(signals.substr(33, 16), nullptr, 16) & 0x7fffffffu, 0u) << signals;
  std::istringstream group(Recorded("group"));
  // The two start out different, so an empty record fails the comparison below.
  int pid = 0;
  int leader = -1;
  group >> pid >> leader;
  EXPECT_EQ(pid, leader);
}

// A reply threads under the mail it answers wherever it goes: the mail
// system and the user here get its Message-ID, In-Reply-To, References and
// Reply-To, and the attachment its type; header texts stay one line each.
TEST_F(SendmailTest, AReplyKeepsItsThreadingHeadersAndItsAttachmentsType) {
  // The new attributes join those of kHead in the same element. The reference &#10; becomes a real
  // line break inside the attribute, and written out as it stands it would begin a Bcc header.
  ASSERT_EQ(Send(std::string(kHead) +
                     " messageid=\"&lt;r2@163.com&gt;\" inreplyto=\"&lt;r1@126.com&gt;\" "
                     "references=\"&lt;r0@126.com&gt; &lt;r1@126.com&gt;&#10;Bcc: x@evil.org\" "
                     "replyto=\"Team &lt;team@163.com&gt;\"",
                 "hello", true, "filename=\"地图.bin\" length=\"3\" type=\"image/png\""),
            S_OK);
  ASSERT_TRUE(QueueEmpty());
  const std::string message = Recorded("message");
  EXPECT_EQ(message.find("\nBcc"), std::string::npos) << message;
  EXPECT_NE(message.find("\nIn-Reply-To: <r1@126.com>\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\nContent-Type: image/png"), std::string::npos) << message;
  Mail parsed;
  ASSERT_TRUE(ParseDeliveredMail(message, parsed));
  EXPECT_EQ(parsed.headers.messageId, "<r2@163.com>");
  // Only the two message ids are kept; the text after the line break is gone.
  EXPECT_EQ(parsed.headers.references, "<r0@126.com> <r1@126.com>");
  EXPECT_EQ(parsed.headers.replyTo, "Team <team@163.com>");
  const std::vector<ListedMail> listed = ListedFor("bobby_01");
  ASSERT_EQ(listed.size(), 1u);
  Mail bobs;
  ASSERT_EQ(service_->store().mails().Head("bobby_01", listed[0].identity, bobs), S_OK);
  EXPECT_EQ(bobs.headers.messageId, "<r2@163.com>");
  EXPECT_EQ(bobs.headers.inReplyTo, "<r1@126.com>");
  EXPECT_EQ(bobs.headers.replyTo, "Team <team@163.com>");
  ASSERT_EQ(bobs.attachments.size(), 1u);
  EXPECT_EQ(bobs.attachments[0].contentType, "image/png");
}

// Without a type from the client, or with one a header cannot carry, an
// attachment goes out with the type its name stands for.
TEST_F(SendmailTest, AnAttachmentWithoutAUsableTypeGetsTheTypeOfItsName) {
  // The first type has a line break in it and is dropped, so the .pdf name decides; the other two
  // give no type at all.
  const std::pair<std::string, std::string> cases[] = {
      {"filename=\"plan.pdf\" length=\"3\" type=\"text/html&#10;X-Evil: 1\"", "application/pdf"},
      {"filename=\"page.html\" length=\"3\"", "text/html"},
      {"filename=\"地图.bin\" length=\"3\"", "application/octet-stream"},
  };
  for (const auto& [attachment, type] : cases) {
    ASSERT_EQ(Send(kHead, "hello", true, attachment), S_OK) << attachment;
    // Each run of the script overwrites the recorded message, so the mail must be through before
    // it is read and the next one sent.
    ASSERT_TRUE(QueueEmpty());
    const std::string message = Recorded("message");
    EXPECT_EQ(message.find("X-Evil"), std::string::npos) << message;
    EXPECT_NE(message.find("Content-Type: " + type), std::string::npos) << message;
  }
}

TEST_F(SendmailTest, AMailTheMailSystemCannotTakeYetIsTriedAgainAfterAPause) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // script can read it.
  std::ofstream(dir_.path() + "status") << "75\n";
  ASSERT_EQ(Send(kHead), S_OK);
  EXPECT_EQ(ListedFor("bobby_01").size(), 1u);
  ASSERT_TRUE(Tried(1));
  EXPECT_NE(Outbox().find("exited with status 75"), std::string::npos) << Outbox();
  // The clock may move only once the queue is waiting for this deadline. Moved earlier, it would
  // make the queue count its pause from the later time, and the second attempt would not come.
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + OutgoingQueue::kFirstPauseMs));
  clock_->Advance(OutgoingQueue::kFirstPauseMs);
  ASSERT_TRUE(Tried(2));
  std::ofstream(dir_.path() + "status") << "0\n";
  const std::int64_t pause = OutgoingQueue::PauseAfter(2);
  // The pause doubles from the first attempt to the second.
  EXPECT_EQ(pause, 2 * OutgoingQueue::kFirstPauseMs);
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + pause));
  clock_->Advance(pause);
  ASSERT_TRUE(QueueEmpty());
  // A mail that got through after retries brings its sender no notice.
  EXPECT_TRUE(ListedFor("alice_01").empty());
}

TEST_F(SendmailTest, AHangingProgramIsKilledWithItsChildrenAndTheMailKept) {
  std::ofstream(dir_.path() + "hang") << "";
  ASSERT_EQ(Send(kHead), S_OK);  // answered while the program runs
  // The child's number is written after the script has read the whole message, so from here on the
  // program is known to hang.
  ASSERT_TRUE(orv::test::Eventually([&] { return !Recorded("child").empty(); }));
  std::string id;
  // Other requests are still answered while the program hangs.
  EXPECT_EQ(Login("bobby_01", "secret", &id), S_OK);
  ASSERT_TRUE(clock_->AwaitDeadline(clock_->SteadyMs() + kTimeoutMs));
  clock_->Advance(kTimeoutMs);
  ASSERT_TRUE(Tried(1));
  // The limit of 20000 ms is shown in seconds; the killed run counts as one attempt, and the mail
  // stays queued.
  EXPECT_NE(Outbox().find("did not finish within 20 s and was killed"), std::string::npos)
      << Outbox();
  const std::string child = "/proc/" + std::to_string(std::stoi(Recorded("child"))) + "/stat";
  EXPECT_TRUE(orv::test::Eventually([&] {
    const std::string stat = ReadFile(child);
    // An empty read means the process is gone. State Z, which follows the name in brackets, means
    // it is dead and only waits for its parent to collect it.
    return stat.empty() || stat.find(") Z ") != std::string::npos;
  }));
}

TEST_F(SendmailTest, AMailTheMailSystemRefusesIsReturnedToItsSender) {
  // Unlike 75, this status is final: the mail leaves the queue after one run and goes back as a
  // notice.
  std::ofstream(dir_.path() + "status") << "67\n";
  ASSERT_EQ(Send(kHead), S_OK);
  ASSERT_TRUE(QueueEmpty());
  const std::vector<ListedMail> returned = ListedFor("alice_01");
  ASSERT_EQ(returned.size(), 1u);
  Mail notice;
  ASSERT_EQ(service_->store().mails().Head("alice_01", returned[0].identity, notice), S_OK);
  EXPECT_EQ(notice.subject, "Undelivered mail: 周末");
  ASSERT_EQ(notice.attachments.size(), 1u);
  EXPECT_NE(notice.attachments[0].fileName.find(".eml"), std::string::npos);
  // The failure concerns the outside recipients only, so the copy delivered here stays.
  EXPECT_EQ(ListedFor("bobby_01").size(), 1u);
}

}  // namespace
}  // namespace orv::service::test
