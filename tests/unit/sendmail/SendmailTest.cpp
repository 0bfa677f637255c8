// orvantide-sendmail takes what mail programs pipe to sendmail and stores it
// in the client's Outbox as unsent mail of mine, or says why not and exits
// with sendmail's codes, writing nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Log.h"
#include "mailstore/ClientStore.h"
#include "sendmail/Sendmail.h"
#include "store/maildir/MaildirService.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory with the program's input, the mail folder and the log. Run
// calls the program's code in this process; Stored shows the raw files it left, and Recipients
// what the client makes of them.
class SendmailTest : public ::testing::Test {
 protected:
  // A bias of -480 minutes puts local time eight hours ahead of UTC, so 03:04:05 becomes 11:04:05
  // +0800 in the Date fields.
  SendmailTest() {
    clock_->SetUtc(FileTimeFromUnixMs(1222830245000));  // 2008-10-01 03:04:05 UTC
    clock_->SetBiasMinutes(-480);
  }

  // Not part of the constructor, because one test needs a directory without an account. The
  // service is closed again on return, before the program opens the store.
  void CreateAccount() {
    MaildirMessageService service(Mail());
    ASSERT_EQ(EnsureClientAccount(service), S_OK);
  }
  std::string Mail() const { return dir_.path() + "mail/"; }
  std::string Outbox() const { return Mail() + "墨隼/.Outbox/"; }

  // Runs with `arguments` after "--dir DIR" and `input` on standard input.
  int Run(std::vector<std::string> arguments, const std::string& input) {
    const std::string path = dir_.File("input");
    // The stream is a temporary, so it is closed and its content written out by the end of this
    // statement, before the file is opened for reading. A file also takes the very large inputs
    // without a second thread to feed a pipe.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
    const int fd = ::open(path.c_str(), O_RDONLY);
    // Put in front, as some tests pass "--", after which it would be read as a recipient.
    arguments.insert(arguments.begin(), {"--dir", dir_.path()});
    std::ostringstream output, errors;
    const int code = RunSendmail(arguments, fd, output, errors);
    ::close(fd);
    errors_ = errors.str();
    return code;
  }
  std::vector<std::string> Stored(const char* sub = "new") const {
    std::vector<std::string> files;
    // The folder doesn't exist without an account, which counts as nothing stored. Files come in
    // no particular order.
    if (!fs::exists(Outbox() + sub)) return files;
    for (const auto& entry : fs::directory_iterator(Outbox() + sub)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream content;
      content << in.rdbuf();
      files.push_back(content.str());
    }
    return files;
  }
  std::string OnlyStored() const {
    const std::vector<std::string> files = Stored();
    EXPECT_EQ(files.size(), 1u);
    // A file left in tmp would be a delivery that was begun and not finished.
    EXPECT_TRUE(Stored("tmp").empty());
    // An empty string keeps the test going after the count has already been reported as wrong.
    return files.empty() ? std::string() : files.front();
  }
  // The recipients as the client's store reads them: "TYPE ADDRESS".
  std::vector<std::string> Recipients() {
    // A new service reads the mail from disk, so nothing the program held in memory can influence
    // the result.
    MaildirMessageService service(Mail());
    std::unique_ptr<IMsgStore> store;
    EXPECT_EQ(test::OpenStoreNamed(service, kClientStoreName, store), S_OK);
    const std::vector<EntryId> ids =
        test::MessageIds(*test::OpenRole(*store, PR_IPM_OUTBOX_ENTRYID));
    EXPECT_EQ(ids.size(), 1u);
    std::unique_ptr<IMessage> message;
    // With no message in the Outbox, at() throws and the test fails here instead of reading past
    // the end.
    EXPECT_EQ(store->OpenMessage(ids.at(0), message), S_OK);
    // The flags have to be exactly these two, so a message that also counts as read would fail.
    EXPECT_EQ(test::Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_UNSENT | MSGFLAG_FROMME);
    std::unique_ptr<ITable> table;
    EXPECT_EQ(message->GetRecipientTable(table), S_OK);
    std::vector<std::string> found;
    std::vector<PropRow> rows;
    // Fetches one row at a time until an empty result marks the end. Column 0 is the recipient
    // type (1 To, 2 Cc, 3 Bcc) and column 2 the address.
    while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
      found.push_back(std::to_string(rows[0][0].AsLong()) + " " + rows[0][2].AsText());
    }
    return found;
  }

  test::ClockScope clock_;
  // Has to stay ahead of log_, whose initialiser uses this path; members are built in the order of
  // declaration.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  std::string errors_;
};

TEST_F(SendmailTest, DashTTakesToCcAndBccFromTheMessage) {
  CreateAccount();
  ASSERT_EQ(Run({"-t", "-oi"},
                "From: Me <me@example.com>\r\nTo: Ann <ann@example.com>, bob@example.org\r\n"
                "Cc: carl@example.net\r\nBcc: dora@example.com\r\nSubject: hi\r\n\r\nbody\r\n"),
            0)
      << errors_;
  const std::string stored = OnlyStored();
  EXPECT_EQ(stored.find('\r'), std::string::npos);
  // Bcc stays in the stored text, as that is where the client finds these recipients when it reads
  // the message.
  EXPECT_NE(stored.find("\nBcc: dora@example.com\n"), std::string::npos);
  EXPECT_NE(stored.find("\n\nbody\n"), std::string::npos);
  EXPECT_EQ(Recipients(), (std::vector<std::string>{"1 ann@example.com", "1 bob@example.org",
                                                    "2 carl@example.net", "3 dora@example.com"}));
}

// Both CRs of "\r\r\n" go, and so does the one at the very end, where the missing line feed is
// then added: "body\r" is stored as "body\n".
TEST_F(SendmailTest, CarriageReturnsBeforeALineEndOrAtTheEndAreDropped) {
  CreateAccount();
  ASSERT_EQ(Run({"-oi", "a@example.com"}, "To: a@example.com\r\r\nSubject: x\r\n\r\nbody\r"), 0)
      << errors_;
  const std::string stored = OnlyStored();
  EXPECT_EQ(stored.find('\r'), std::string::npos) << stored;
  EXPECT_NE(stored.find("\nTo: a@example.com\nSubject: x\n\nbody\n"), std::string::npos) << stored;
}

TEST_F(SendmailTest, CommandLineRecipientsMissingFromToAndCcAreAddedAsBcc) {
  CreateAccount();
  ASSERT_EQ(Run({"-oi", "-oem", "--", "ANN@example.com", "new@example.org", "old@example.net"},
                "To: ann@example.com\nBcc: old@example.net\nSubject: x\n\nbody\n"),
            0)
      << errors_;
  EXPECT_NE(OnlyStored().find("\nBcc: old@example.net,\n new@example.org\n"), std::string::npos);
  EXPECT_EQ(Recipients(), (std::vector<std::string>{"1 ann@example.com", "3 old@example.net",
                                                    "3 new@example.org"}));
}

TEST_F(SendmailTest, ABccFieldThatWouldSwallowThemGetsTheCommandLineRecipientsBesideIt) {
  CreateAccount();
  // An open comment in the message's Bcc runs to the end of the field.
  ASSERT_EQ(Run({"-oi", "--", "new@example.org"},
                "To: ann@example.com\nBcc: (old@example.net\nSubject: x\n\nbody\n"),
            0)
      << errors_;
  EXPECT_NE(OnlyStored().find("\nBcc: (old@example.net\n"), std::string::npos);
  EXPECT_EQ(Recipients(), (std::vector<std::string>{"1 ann@example.com", "3 new@example.org"}));
}

TEST_F(SendmailTest, AMessageWithoutDateAndMessageIdGetsThem) {
  CreateAccount();
  ASSERT_EQ(Run({"-f", "me@example.com", "-F", "张三", "to@example.com"}, "Subject: x\n\nbody\n"),
            0)
      << errors_;
  const std::string stored = OnlyStored();
  // A find at position 0 means the text starts with these lines. The name is Base64 of its six
  // UTF-8 bytes. The middle of the Message-ID isn't compared, just its end in the next check.
  EXPECT_EQ(stored.rfind("From: =?UTF-8?b?5byg5LiJ?= <me@example.com>\n"
                         "Date: Wed, 01 Oct 2008 11:04:05 +0800\nMessage-ID: <",
                         0),
            0u)
      << stored;
  // The sender, date and id go in front of the message's own fields, but Bcc goes after them, at
  // the end of the header.
  EXPECT_NE(stored.find("@example.com>\nSubject: x\nBcc: to@example.com\n\nbody\n"),
            std::string::npos);
}

TEST_F(SendmailTest, DateAndMessageIdOfTheMessageAreKept) {
  CreateAccount();
  const std::string message =
      "Date: Tue, 30 Sep 2008 20:15:00 -0700\nMessage-ID: <m1@example.com>\nFrom: a@example.com\n"
      "To: b@example.com\n\nbody\n";
  ASSERT_EQ(Run({"-t"}, message), 0) << errors_;
  // With both fields present the text is stored byte for byte, and the given zone of -0700 isn't
  // converted to local time.
  EXPECT_EQ(OnlyStored(), message);
}

TEST_F(SendmailTest, ALineWithADotEndsTheMessageUnlessDashIIsGiven) {
  CreateAccount();
  ASSERT_EQ(Run({"-t"}, "To: a@example.com\n\nfirst\n.\nnot read\n"), 0) << errors_;
  EXPECT_NE(OnlyStored().find("\n\nfirst\n"), std::string::npos);
  EXPECT_EQ(OnlyStored().find("not read"), std::string::npos);
  // Clears away the first message, since OnlyStored expects exactly one, and makes the directory
  // again so that the folder keeps its maildir layout.
  fs::remove_all(Outbox() + "new");
  fs::create_directory(Outbox() + "new");
  ASSERT_EQ(Run({"-t", "-i"}, "To: a@example.com\n\nfirst\n.\nkept\n"), 0) << errors_;
  EXPECT_NE(OnlyStored().find("\n\nfirst\n.\nkept\n"), std::string::npos);
}

TEST_F(SendmailTest, ATwentyMegabyteMessageIsStoredWhole) {
  CreateAccount();
  // Lines of 77 bytes, 272,358 of them, make just over 20 MiB, which is well below the 64 MiB
  // limit. Date and Message-ID are given so that nothing is added and the whole text can be
  // compared.
  std::string body;
  while (body.size() < 20u * 1024 * 1024) body += std::string(76, 'Q') + "\n";
  const std::string message =
      "Date: Tue, 30 Sep 2008 20:15:00 -0700\nMessage-ID: <big@example.com>\nTo: "
      "b@example.com\n\n" +
      body;
  ASSERT_EQ(Run({"-t"}, message), 0) << errors_;
  EXPECT_EQ(OnlyStored(), message);
}

// 75 is the sendmail code for a temporary failure, fitting here because the same command works
// once the account exists.
TEST_F(SendmailTest, WithoutTheClientsAccountNothingIsWrittenAndTheExitCodeIs75) {
  EXPECT_EQ(Run({"-t"}, "To: a@example.com\n\nbody\n"), 75);
  EXPECT_EQ(errors_,
            "orvantide-sendmail: there is no Orvantide mail account in " + Mail() +
                "墨隼 (start Orvantide once to create it, or give its directory with --dir)\n");
  // Looking for the account must not create the folder either.
  EXPECT_FALSE(fs::exists(Mail()));
}

struct RefusedCase {
  std::vector<std::string> arguments;
  std::string input;
  int code;
  // A part of the error text that has to appear, not the whole of it.
  std::string says;
};

// Found by gtest when it describes a case; without it the raw bytes of the struct would be
// printed. The input is left out because one case is over 64 MiB long.
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.code << " " << c.says; }

class SendmailRefusedTest : public SendmailTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SendmailRefusedTest, SaysWhyAndStoresNothing) {
  // With an account in place, a refusal comes from the case itself and not from code 75.
  CreateAccount();
  const RefusedCase& c = GetParam();
  EXPECT_EQ(Run(c.arguments, c.input), c.code);
  EXPECT_EQ(errors_.rfind("orvantide-sendmail: ", 0), 0u);
  EXPECT_NE(errors_.find(c.says), std::string::npos) << errors_;
  // The error stays on one line even when the refused argument has a line break in it, as one of
  // the cases does.
  EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1);
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Stored("tmp").empty());
}

// 64 marks a wrong command line and 65 unusable input. The text with NUL bytes needs its length of
// 42 spelled out, since a C string would end at the first NUL: 18 for To with its line end, 18 for
// Bcc, two NULs and four more. The last case is one byte over the limit, the smallest size that is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendmailRefusedTest,
    ::testing::Values(
        RefusedCase{{}, "To: a@example.com\n\nx\n", 64, "no recipients"},
        RefusedCase{{"--bogus", "a@example.com"}, "x\n", 64, "--bogus"},
        RefusedCase{{"-bs"}, "x\n", 64, "-bs"},
        RefusedCase{
            {"a@example.com\nBcc: evil@example.com"}, "x\n", 64, "not a plain mail address"},
        RefusedCase{{"a@b@example.com"}, "x\n", 64, "not a plain mail address"},
        RefusedCase{{"a@example.or]g"}, "x\n", 64, "not a plain mail address"},
        RefusedCase{{"-f", "me@example.com, evil@example.com", "a@example.com"},
                    "x\n",
                    64,
                    "not a plain mail address"},
        RefusedCase{{"-t"}, "Subject: none\n\nx\n", 65, "no recipients in To, Cc or Bcc"},
        RefusedCase{{"a@example.com"}, "", 65, "no message"},
        // The recipient added to Bcc would follow the NUL and be lost.
        RefusedCase{{"a@example.com", "hidden@example.org"},
                    std::string("To: a@example.com\nBcc: b@example.org\0\0\n\nx\n", 42),
                    65,
                    "NUL byte in its header"},
        RefusedCase{
            {"a@example.com"}, std::string(64 * 1024 * 1024 + 1, 'x'), 65, "larger than 64 MiB"}));

// The program itself, as a mail program starts it.
std::pair<int, std::string> Start(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& input) {
  // The parent writes the message to in[1] and reads the errors from err[0]. Each side closes the
  // ends it doesn't use, as a reader sees the end of a pipe just when no process holds its writing
  // end any more.
  int in[2], err[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(in[1]);
    ::close(err[0]);
    // The first entry is by custom the program's own path. The pointers refer to strings that live
    // until execv replaces the process, and the list has to end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(err[1]);
  // The message goes out in one write, so callers pass short inputs; closing the pipe afterwards
  // marks the end of the message.
  EXPECT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(in[1]);
  std::string errors;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(err[0], buffer, sizeof(buffer))) > 0) errors.append(buffer, got);
  ::close(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // -1 stands for a program ended by a signal, and 127 is what the child returns when execv
  // couldn't start it.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

TEST_F(SendmailTest, TheProgramFindsTheAccountInItsOwnDirectoryOrTheOneGiven) {
  CreateAccount();
  // The copy lies beside the mail folder and is started without --dir, so it can find the account
  // just by its own location.
  const std::string copy = dir_.File("orvantide-sendmail");
  fs::copy_file(ORV_SENDMAIL_BINARY, copy);
  const auto [code, errors] = Start(copy, {"-oi", "a@example.com"}, "Subject: x\n\nbody\n");
  EXPECT_EQ(code, 0) << errors;
  EXPECT_EQ(Stored().size(), 1u);

  const auto [built, builtErrors] =
      Start(ORV_SENDMAIL_BINARY, {"--dir", dir_.path(), "a@example.com"}, "Subject: y\n\nbody\n");
  EXPECT_EQ(built, 0) << builtErrors;
  // Two in all: the message of the copy and the one sent with --dir reached the same Outbox.
  EXPECT_EQ(Stored().size(), 2u);

  // Here the program looks beside the built binary, where there is no account.
  const auto [missing, missingErrors] = Start(ORV_SENDMAIL_BINARY, {"a@example.com"}, "x\n");
  EXPECT_EQ(missing, 75);
  EXPECT_NE(missingErrors.find("there is no Orvantide mail account"), std::string::npos);
}

// neomutt in batch mode sends with its usual sendmail command line (Bcc
// taken out of the message and given as an argument).
TEST_F(SendmailTest, NeomuttSendsThroughIt) {
  if (std::system("command -v neomutt >/dev/null 2>&1") != 0) GTEST_SKIP() << "no neomutt";
  CreateAccount();
  // Written to a script so that the nested quotes of neomutt's settings pass through one shell
  // less. -n and -F /dev/null keep the machine's own configuration out of the test.
  std::ofstream(dir_.File("send.sh"))
      << "echo '正文 body' | exec neomutt -n -F /dev/null -e \"set sendmail='"
      << ORV_SENDMAIL_BINARY << " --dir " << dir_.path()
      << "'\" -e 'set from=\"Me <me@example.com>\" copy=no' "
      << "-s '主题 subject' -c cc@example.com -b bcc@example.com -- to@example.com\n";
  // HOME points to the temporary directory so that nothing of the user's is read or written, and
  // the timeout ends a neomutt that waits for input.
  ASSERT_EQ(std::system(("cd '" + dir_.path() + "' && HOME='" + dir_.path() +
                         "' timeout 30 sh send.sh >/dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_NE(OnlyStored().find("\n\n正文 body\n"), std::string::npos);
  // To and Cc addresses are in the message's header as well as on the command line and must appear
  // once; the bcc address comes from the command line alone and gets type 3.
  EXPECT_EQ(Recipients(), (std::vector<std::string>{"1 to@example.com", "2 cc@example.com",
                                                    "3 bcc@example.com"}));
}

}  // namespace
}  // namespace orv
