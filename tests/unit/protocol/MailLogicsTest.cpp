// The mail operations: their request documents, the list's fetches, the
// new-mail fetch's bookkeeping, the body fetch and the attachment chain with
// its progress display; the writer is the real one on the in-memory store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "mailstore/IncomingMailWriter.h"
#include "protocol/LogicFactory.h"
#include "protocol/MailLogics.h"
#include "tests/support/ClockScope.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/protocol/LogicTestSupport.h"
#include "tests/unit/protocol/MailResponses.h"

namespace orv {
namespace {

using test::EmailDocument;
using test::MailResponse;

// Records the progress display as the operations drive it.
class ProgressRecord final : public IUIConnecter {
 public:
  // Messages to the main window are not recorded, so calls holds just the steps of the progress
  // display, in the order they came.
  MessageParam SendToMainWindow(std::uint32_t, MessageParam) override { return 0; }
  void StartProgress(std::uint32_t total, std::uint32_t done) override {
    calls.push_back("start " + std::to_string(total) + " " + std::to_string(done));
  }
  void SetProgress(std::uint32_t done) override { calls.push_back("set " + std::to_string(done)); }
  void EndProgress(bool success) override { calls.push_back(success ? "end ok" : "end failed"); }
  std::vector<std::string> calls;
};

// Runs the mail operations against a real IncomingMailWriter on an in-memory store. Follow-up
// events land in reporter_.posted instead of being sent, so a test plays the service itself and
// decides which answer comes next.
class MailLogicsTest : public test::LogicTest {
 protected:
  // For logics that a test constructs directly. It hands over the same writer, settings and
  // progress display as the factory in Make, so both ways act on the same state.
  LogicContext MailContext() {
    LogicContext context = Context(&progress_);
    context.incomingMail = &writer_;
    return context;
  }
  std::unique_ptr<ILogic> Make(IEvent& event) {
    LogicFactory factory(reporter_, settings_, &progress_, dir_.path(), &writer_);
    return factory.CreateLogic(event);
  }
  // Returns an empty string when the factory gives no logic, so that the caller's comparison fails
  // instead of the test crashing. It also checks that the request carries the event's operation.
  std::string Build(IEvent& event) {
    std::unique_ptr<ILogic> logic = Make(event);
    EXPECT_NE(logic, nullptr);
    if (!logic) return {};
    Request request;
    EXPECT_EQ(logic->BuildRequest(request), S_OK);
    EXPECT_EQ(request.operation, event.operation);
    return test::Compact(request.document);
  }
  // A stored mail (identity 61) with a 120000-byte attachment of order 2.
  std::string StoredMail() {
    // The body is announced with 9 bytes and the attachment with 120000, but neither has data yet.
    // This is the state in which the body and attachment fetches begin.
    IncomingMail mail;
    mail.hasHead = true;
    mail.identity = 61;
    mail.subject = "s";
    mail.bodyAnnounced = true;
    mail.bodyLength = 9;
    IncomingAttachment zip;
    zip.fileName = "a.zip";
    zip.order = 2;
    zip.length = 120000;
    mail.attachments = {zip};
    EXPECT_EQ(writer_.WriteNewMail(mail, false), S_OK);
    return EntryIdToText(account_.Inbox().back());
  }
  // The document names no attachment; that is enough, because the first binary part of an answer
  // is taken as the piece.
  std::unique_ptr<Response> Piece(const std::string& bytes) {
    return MailResponse(EmailDocument("identity=\"61\"", ""), {{1, bytes}});
  }

  test::MemoryAccount account_;
  test::RecordingAlert alert_;
  // Declared after account_ and alert_ because it is built from both and has to be destroyed
  // before them.
  IncomingMailWriter writer_{account_.service(), settings_, alert_};
  ProgressRecord progress_;
};

TEST_F(MailLogicsTest, EachMailPairGetsItsClass) {
  // The table holds functions and not events, so each event is made when its case runs and lives
  // as long as the logic made for it.
  const struct {
    std::function<std::unique_ptr<IEvent>()> make;
    std::type_index logic;
  } cases[] = {
      {[] { return std::make_unique<EventListEmail>(); }, typeid(LogicListEmail)},
      {[] { return std::make_unique<EventFetchNewEmail>("1", false); }, typeid(LogicFetchNewEmail)},
      {[] { return std::make_unique<EventFetchEmailBody>("1", "e", 0, 1); },
       typeid(LogicFetchEmailBody)},
      {[] { return std::make_unique<EventFetchEmailAttach>("1", "e", 2, 0, 1, 0); },
       typeid(LogicFetchEmailAttach)},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<IEvent> event = c.make();
    const std::unique_ptr<ILogic> logic = Make(*event);
    ASSERT_NE(logic, nullptr) << c.logic.name();
    // Applied to a reference to a polymorphic class, typeid gives the class of the object itself;
    // applied to the pointer it would give the pointer's type.
    const ILogic& made = *logic;
    EXPECT_EQ(std::type_index(typeid(made)), c.logic);
  }
  // A fetch event is chosen by its kind alone.
  EventFetchEmailBody body("1", "e", 0, 1);
  body.priority = kPriorityRetry;
  const std::unique_ptr<ILogic> logic = Make(body);
  ASSERT_NE(logic, nullptr);
  const ILogic& made = *logic;
  EXPECT_EQ(std::type_index(typeid(made)), std::type_index(typeid(LogicFetchEmailBody)));
}

TEST_F(MailLogicsTest, RequestDocuments) {
  EventListEmail list;
  EXPECT_EQ(Build(list),
            "<mxml version=\"2.0\"><request operation=\"List\"><type value=\"Message\"/></request>"
            "</mxml>");
  // The download setting decides which parts are asked for along with a new mail: 1 the head, 2
  // the head and the first 10240 bytes of the body, 3 the head and the whole body. With 0 no part
  // is named, so the identity element is closed at once, which the expected text below allows for.
  const struct {
    std::int32_t download;
    const char* parts;
  } modes[] = {
      {1, "<part value=\"Head\"/>"},
      {2, "<part value=\"Head\"/><part value=\"Body\" position=\"0\" length=\"10240\"/>"},
      {3, "<part value=\"Head\"/><part value=\"Body\"/>"},
      {0, ""},
  };
  for (const auto& mode : modes) {
    // The lock is a temporary that ends with this statement, so it is no longer held when Build
    // runs the logic, which reads the same settings.
    settings_.Lock()->sync.download = mode.download;
    EventFetchNewEmail fetch("4711", false);
    const std::string parts = mode.parts;
    EXPECT_EQ(Build(fetch),
              "<mxml version=\"2.0\"><request operation=\"Fetch\"><type "
              "value=\"Email\"><identity value=\"4711\"" +
                  (parts.empty() ? "/>" : ">" + parts + "</identity>") + "</type></request></mxml>")
        << mode.download;
  }
  // The last two arguments are the position and length of the piece. The entry id stays on the
  // client, where it names the stored mail to be completed, and does not appear in the request;
  // nor does the progress total of the attachment event below.
  EventFetchEmailBody body("4711", "AAAA", 10240, 5000);
  EXPECT_EQ(Build(body),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"Email\"><identity "
            "value=\"4711\"><part value=\"Body\" position=\"10240\" length=\"5000\"/></identity>"
            "</type></request></mxml>");
  EventFetchEmailAttach attach("4711", "AAAA", 3, 51200, 51200, 0);
  EXPECT_EQ(Build(attach),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"Email\"><identity "
            "value=\"4711\"><part value=\"Attachment\" order=\"3\" position=\"51200\" "
            "length=\"51200\"/></identity></type></request></mxml>");
}

// ---- the list ----

TEST_F(MailLogicsTest, TheListPostsAFetchPerMailAndReportsTheCount) {
  EventListEmail list(kPriorityNormal, screen_.handle());
  LogicListEmail logic(list, MailContext());
  // Of the four messages the last has no identity, so it cannot be fetched: it gets no event and
  // is not in the count of 3. A message without an mtype is taken as ordinary mail, and mtype 2
  // marks an RSS mail.
  EXPECT_EQ(logic.HandleResponse(*MakeResponse(
                S_OK,
                "<mxml><response><message identity=\"11\" mtype=\"1\"/><message identity=\"12\" "
                "mtype=\"2\"/><message identity=\"13\"/><message mtype=\"1\"/></response></mxml>")),
            S_OK);
  ASSERT_EQ(reporter_.posted.size(), 3u);
  const char* identities[] = {"11", "12", "13"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* fetch = dynamic_cast<EventFetchNewEmail*>(reporter_.posted[i].get());
    ASSERT_NE(fetch, nullptr);
    EXPECT_EQ(fetch->identity, identities[i]);
    EXPECT_EQ(fetch->rss, i == 1);
    EXPECT_EQ(fetch->priority, kPriorityMailDownload);
  }
  EXPECT_EQ(ScreenResults(), std::vector<MessageParam>{0});
  // The result and the count travel in the same message to the screen, the count as its lParam.
  EXPECT_EQ(screen_.messages(UM_REQUEST_DONE).back().lParam, 3);
}

TEST_F(MailLogicsTest, AnEmptyListReportsNoneAndAFailedOneItsCode) {
  // Other lines may be in the log already, so the test compares the number of lines before and
  // after: neither an empty nor a failed list adds one.
  const std::size_t logged = LogEntries().size();
  EventListEmail list(kPriorityNormal, screen_.handle());
  LogicListEmail empty(list, MailContext());
  EXPECT_EQ(empty.HandleResponse(*MakeResponse(S_OK, "<mxml><response/></mxml>")), S_OK);
  LogicListEmail failed(list, MailContext());
  // The return value says that the answer was dealt with, not that the list succeeded; the failure
  // reaches the user through the screen message.
  EXPECT_EQ(failed.HandleResponse(
                *MakeResponse(E_ACCOUNT_STATE, "<mxml><response errorcode=\"500\"/></mxml>")),
            S_OK);
  EXPECT_TRUE(reporter_.posted.empty());
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, E_ACCOUNT_STATE}));
  EXPECT_EQ(screen_.messages(UM_REQUEST_DONE).front().lParam, 0);
  EXPECT_EQ(LogEntries().size(), logged);
}

// ---- the new-mail fetch ----

class NewMailTest : public MailLogicsTest {
 protected:
  std::string LocalInProgress() {
    // A fresh Settings starts from defaults and takes just what the file holds, so this shows the
    // state on disk even when settings_ in memory differs.
    Settings loaded;
    auto s = loaded.Lock();
    (void)LoadLocal(dir_.path(), *s);  // a file not written leaves the default
    return s->mailInProgress;
  }
  // The identities mailwait.xml holds: what the next start asks for again.
  std::vector<std::string> DiskWaiting() {
    Settings loaded;
    auto s = loaded.Lock();
    (void)LoadWaitList(dir_.path(), *s);  // a file not written leaves it empty
    std::vector<std::string> identities;
    for (const WaitingMail& mail : s->waitingMail) identities.push_back(mail.identity);
    return identities;
  }
  // Hands the list logic an answer listing `messages`.
  void HandleList(const std::string& messages) {
    EventListEmail list;
    LogicListEmail logic(list, MailContext());
    EXPECT_EQ(logic.HandleResponse(*MakeResponse(
                  S_OK, ("<mxml><response>" + messages + "</response></mxml>").c_str())),
              S_OK);
  }
  // Asks for each of `mails` and hands it its answer.
  void FetchAll(const std::vector<WaitingMail>& mails) {
    for (const WaitingMail& mail : mails) {
      EventFetchNewEmail fetch(mail.identity, mail.rss);
      LogicFetchNewEmail logic(fetch, MailContext());
      Request request;
      // The request has to be built first, because that is the step which puts the mail on the
      // waiting list; handling the answer then takes it off. A failed ASSERT leaves this helper
      // alone, and the calling test goes on.
      ASSERT_EQ(logic.BuildRequest(request), S_OK);
      EXPECT_EQ(logic.HandleResponse(*Mail(mail.identity.c_str())), S_OK);
    }
  }
  std::unique_ptr<Response> Mail(const char* identity) {
    return MailResponse(EmailDocument(std::string("identity=\"") + identity + "\"",
                                      "<head time=\"\" subject=\"hi\"/>"));
  }
};

TEST_F(NewMailTest, AStoredMailClearsTheMailInProgressAndCounts) {
  EventFetchNewEmail fetch("21", false);
  LogicFetchNewEmail logic(fetch, MailContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  // In the record; on disk the waiting list holds it (local.xml is not
  // written for it alone).
  EXPECT_EQ(settings_.Lock()->mailInProgress, "21");
  EXPECT_EQ(DiskWaiting(), std::vector<std::string>{"21"});
  EXPECT_EQ(LocalInProgress(), "");
  // Once the mail is stored, the mark in memory and the entry on disk both go. Clearing the entry
  // earlier would lose the mail if the run ended in between.
  EXPECT_EQ(logic.HandleResponse(*Mail("21")), S_OK);
  EXPECT_EQ(settings_.Lock()->mailInProgress, "");
  EXPECT_TRUE(DiskWaiting().empty());
  EXPECT_EQ(settings_.Lock()->statistics.mailIn, 1u);
  EXPECT_EQ(account_.Inbox().size(), 1u);
  EXPECT_EQ(alert_.calls().size(), 1u);
}

TEST_F(NewMailTest, RssMailIsNotCounted) {
  EventFetchNewEmail fetch("22", true);
  LogicFetchNewEmail logic(fetch, MailContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_EQ(logic.HandleResponse(*Mail("22")), S_OK);
  // An RSS mail is stored in its own folder and leaves the mailIn counter at 0.
  EXPECT_EQ(settings_.Lock()->statistics.mailIn, 0u);
  EXPECT_EQ(test::MessageIds(*account_.RssFolder()).size(), 1u);
}

TEST_F(NewMailTest, AMailTheStoreCouldNotTakeStaysTheMailInProgress) {
  account_.service().SetSaveResult(STG_E_MEDIUMFULL);
  EventFetchNewEmail fetch("23", false);
  LogicFetchNewEmail logic(fetch, MailContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  // The answer counts as handled even though the save failed. What keeps the mail from being lost
  // is its entry on disk, together with the mark in memory.
  EXPECT_EQ(logic.HandleResponse(*Mail("23")), S_OK);
  EXPECT_EQ(DiskWaiting(), std::vector<std::string>{"23"});
  EXPECT_EQ(settings_.Lock()->mailInProgress, "23");
  EXPECT_EQ(settings_.Lock()->statistics.mailIn, 0u);
  EXPECT_TRUE(account_.Inbox().empty());
}

// A mail the store cannot take gives one log line, with the store's own
// code: a full disk when saving, or when the store cannot even be opened.
TEST_F(NewMailTest, AMailTheStoreCouldNotTakeIsLoggedOnceWithTheStoresCode) {
  const auto dated = [] {
    return MailResponse(EmailDocument(
        "identity=\"25\"", "<head time=\"Wed, 1 Oct 2008 11:04:05 +0800\" subject=\"hi\"/>"));
  };
  const std::string line =
      "A new mail could not be stored and waits to be fetched again (1 waiting): " +
      std::to_string(STG_E_MEDIUMFULL);
  EventFetchNewEmail fetch("25", false);
  // The first turn lets the store open and fails the save; the second lets saves succeed and fails
  // the logon. Neither builds a request, so handling the answer must itself put the mail on the
  // list. The expected line says 1 waiting both times, since the same identity is not entered
  // twice.
  for (const bool opens : {true, false}) {
    if (opens) {
      account_.service().SetSaveResult(STG_E_MEDIUMFULL);
    } else {
      account_.service().SetSaveResult(S_OK);
      account_.service().SetLogonResult(STG_E_MEDIUMFULL);
    }
    const std::size_t logged = LogEntries().size();
    EXPECT_EQ(LogicFetchNewEmail(fetch, MailContext()).HandleResponse(*dated()), S_OK);
    ASSERT_EQ(LogEntries().size(), logged + 1) << opens;
    EXPECT_EQ(LogEntries().back(), line) << opens;
  }
  // The logon has to work again before the Inbox can be looked at.
  account_.service().SetLogonResult(S_OK);
  EXPECT_TRUE(account_.Inbox().empty());
}

// A full disk refuses eight mails in a row: every one of them waits in
// mailwait.xml with its kind and the store's code, and once there is room
// again a new run fetches each of them into its folder.
TEST_F(NewMailTest, EveryMailTheStoreRefusesWaitsUntilItIsStored) {
  account_.service().SetSaveResult(STG_E_MEDIUMFULL);
  std::vector<WaitingMail> arriving;
  // Gives the identities 40 to 47, with i = 2 and i = 5 as RSS mails. Hence the 6 mails in the
  // Inbox, the 2 in the RSS folder and a counter of 6 at the end.
  for (int i = 0; i < 8; ++i) arriving.push_back({"4" + std::to_string(i), i % 3 == 2});
  FetchAll(arriving);
  EXPECT_TRUE(account_.Inbox().empty());
  EXPECT_EQ(LogEntries().back(),
            "A new mail could not be stored and waits to be fetched again (8 waiting): " +
                std::to_string(STG_E_MEDIUMFULL));

  // Stands for the next start of the program: it knows nothing but what mailwait.xml holds.
  Settings restarted;
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  const std::vector<WaitingMail> waiting = restarted.Lock()->waitingMail;
  ASSERT_EQ(waiting.size(), 8u);
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    EXPECT_EQ(waiting[i].identity, arriving[i].identity);
    EXPECT_EQ(waiting[i].rss, arriving[i].rss) << i;
    EXPECT_EQ(waiting[i].code, STG_E_MEDIUMFULL);
  }

  account_.service().SetSaveResult(S_OK);
  // The fetches use settings_, which writes the same file, so restarted has to load it again below
  // to see the result. That load still succeeds with an empty list, and it replaces the eight
  // entries read before.
  FetchAll(waiting);
  EXPECT_EQ(account_.Inbox().size(), 6u);
  EXPECT_EQ(test::MessageIds(*account_.RssFolder()).size(), 2u);
  EXPECT_EQ(settings_.Lock()->statistics.mailIn, 6u);
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  EXPECT_TRUE(restarted.Lock()->waitingMail.empty());
  EXPECT_EQ(LocalInProgress(), "");
}

// A mail asked for waits with its kind from the request on, so that a
// restart before its answer fetches it into the right folder.
TEST_F(NewMailTest, AMailAskedForWaitsWithItsKindUntilItsAnswerIsStored) {
  EventFetchNewEmail fetch("26", true);
  LogicFetchNewEmail logic(fetch, MailContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  Settings restarted;
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  ASSERT_EQ(restarted.Lock()->waitingMail.size(), 1u);
  EXPECT_EQ(restarted.Lock()->waitingMail[0].identity, "26");
  EXPECT_TRUE(restarted.Lock()->waitingMail[0].rss);
  // The code stays S_OK while the answer is outstanding; a refusal by the store would put its own
  // code here.
  EXPECT_EQ(restarted.Lock()->waitingMail[0].code, S_OK);
  EXPECT_EQ(logic.HandleResponse(*Mail("26")), S_OK);
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  EXPECT_TRUE(restarted.Lock()->waitingMail.empty());
}

// The store holds the mail already (a run ended after storing it and
// before recording that): the fetch again writes nothing and ends the wait.
TEST_F(NewMailTest, AMailTheStoreHoldsAlreadyIsNotWrittenAgain) {
  // The second turn goes through the full fetch for a mail that is in the Inbox already. There is
  // one mail and one alert afterwards, yet the waiting entry is cleared as if the mail had just
  // been stored; otherwise it would be asked for again at each start.
  for (int run = 0; run < 2; ++run) {
    EventFetchNewEmail fetch("27", false);
    LogicFetchNewEmail logic(fetch, MailContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    EXPECT_EQ(logic.HandleResponse(*Mail("27")), S_OK);
  }
  EXPECT_EQ(account_.Inbox().size(), 1u);
  EXPECT_EQ(alert_.calls().size(), 1u);
  EXPECT_EQ(LocalInProgress(), "");
  EXPECT_TRUE(settings_.Lock()->waitingMail.empty());
}

// The service tells of a new mail once. A run that ends after the list
// answer and before any of its fetches is sent still has the listed mails waiting, with
// their kinds, and the next run fetches each into its folder.
TEST_F(NewMailTest, AListedMailWhoseFetchNeverRanIsFetchedInTheNextRun) {
  // The third message has no identity, so it gives neither a fetch nor a waiting entry.
  HandleList(
      "<message identity=\"31\" mtype=\"1\"/><message identity=\"32\" mtype=\"2\"/><message "
      "mtype=\"1\"/>");
  ASSERT_EQ(reporter_.posted.size(), 2u);
  reporter_.posted.clear();  // the run ends before the fetches are sent

  Settings restarted;
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  const std::vector<WaitingMail> waiting = restarted.Lock()->waitingMail;
  ASSERT_EQ(waiting.size(), 2u);
  // The entries are written while the list answer is handled, before a fetch logic has run; the
  // kind is kept with the identity because the later fetch needs it to choose the folder.
  EXPECT_EQ(waiting[0].identity, "31");
  EXPECT_FALSE(waiting[0].rss);
  EXPECT_EQ(waiting[1].identity, "32");
  EXPECT_TRUE(waiting[1].rss);
  FetchAll(waiting);
  EXPECT_EQ(account_.Inbox().size(), 1u);
  EXPECT_EQ(test::MessageIds(*account_.RssFolder()).size(), 1u);
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  EXPECT_TRUE(restarted.Lock()->waitingMail.empty());
}

// A mail listed again while it waits keeps its entry and its back-off.
TEST_F(NewMailTest, AMailListedAgainKeepsItsPlaceInTheWaitingList) {
  // The entry has two tries behind it and a next try at 5000. If the new listing replaced it, the
  // code and the back-off would start again from nothing.
  settings_.Lock()->KeepWaitingMail({"33", false, STG_E_MEDIUMFULL, 2, 5000});
  HandleList("<message identity=\"33\" mtype=\"1\"/>");
  const std::vector<WaitingMail> waiting = settings_.Lock()->waitingMail;
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].code, STG_E_MEDIUMFULL);
  EXPECT_EQ(waiting[0].tries, 2);
  EXPECT_EQ(waiting[0].nextTryMs, 5000);
  // Keeping the entry does not hold back the fetch: one is posted for the mail all the same.
  EXPECT_EQ(reporter_.posted.size(), 1u);
}

// Asking for a mail ends its listing by the service. With a full disk the
// waiting list cannot hold a listed mail, so the mail is not asked for and
// stays with the service for a later list; a mail already waiting is.
TEST_F(NewMailTest, AListedMailTheWaitingListCannotHoldIsLeftWithTheService) {
  // This entry has to be made before the failing writer is set, as it stands for a mail that got
  // onto the list while there was still room.
  settings_.Lock()->KeepWaitingMail({"34", false});
  // Replaces the writing of files, so that saving the waiting list fails with the code of a full
  // disk while the mail store itself works.
  settings_.Lock()->saveOrder.SetFileWriter(
      [](const std::string&, std::string_view, mode_t) { return STG_E_MEDIUMFULL; });
  HandleList(
      "<message identity=\"34\" mtype=\"1\"/><message identity=\"35\" mtype=\"1\"/><message "
      "identity=\"36\" mtype=\"2\"/>");
  ASSERT_EQ(reporter_.posted.size(), 1u);
  const auto* fetch = dynamic_cast<EventFetchNewEmail*>(reporter_.posted[0].get());
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->identity, "34");
  // The entries for 35 and 36 are gone from memory as well. If they stayed, the list would claim
  // to hold mails that the disk does not have, and a later listing would take them as already
  // waiting.
  ASSERT_EQ(settings_.Lock()->waitingMail.size(), 1u);
  EXPECT_EQ(LogEntries().back(), "Listed mails left with the service until the next list (2): " +
                                     std::to_string(STG_E_MEDIUMFULL));
}

// A fetch of a mail not yet waiting (one the list did not give) is not
// sent while the waiting list cannot hold it.
TEST_F(NewMailTest, AMailTheWaitingListCannotHoldIsNotAskedFor) {
  settings_.Lock()->saveOrder.SetFileWriter(
      [](const std::string&, std::string_view, mode_t) { return STG_E_MEDIUMFULL; });
  EventFetchNewEmail fetch("37", false);
  LogicFetchNewEmail logic(fetch, MailContext());
  Request request;
  // The code of the failed write becomes the result of BuildRequest, which stops the request from
  // being sent. Neither the list nor the mail in progress keeps a trace of the attempt.
  EXPECT_EQ(logic.BuildRequest(request), STG_E_MEDIUMFULL);
  EXPECT_TRUE(settings_.Lock()->waitingMail.empty());
  EXPECT_EQ(settings_.Lock()->mailInProgress, "");
  // Without a replacement the files are written normally again, and the same event now gives a
  // request and an entry on disk.
  settings_.Lock()->saveOrder.SetFileWriter(nullptr);
  EXPECT_EQ(LogicFetchNewEmail(fetch, MailContext()).BuildRequest(request), S_OK);
  Settings restarted;
  ASSERT_TRUE(LoadWaitList(dir_.path(), *restarted.Lock()));
  ASSERT_EQ(restarted.Lock()->waitingMail.size(), 1u);
  EXPECT_EQ(restarted.Lock()->waitingMail[0].identity, "37");
}

TEST_F(NewMailTest, AFailureCodeOrATransportFailureChangesNothing) {
  EventFetchNewEmail fetch("24", false, kPriorityNormal);
  fetch.operation = kOpFetch;
  LogicFetchNewEmail failed(fetch, MailContext());
  Request request;
  ASSERT_EQ(failed.BuildRequest(request), S_OK);
  // A failure code is dealt with like a lost connection below: the mail stays in progress and on
  // the waiting list, so that it can be fetched later, and the screen is told nothing.
  EXPECT_EQ(failed.HandleResponse(*MakeResponse(E_ACCOUNT_STATE, "<mxml><response/></mxml>")),
            S_OK);
  LogicFetchNewEmail cut(fetch, MailContext());
  cut.OnTransportError(E_SOCKET_RECV);
  EXPECT_EQ(settings_.Lock()->mailInProgress, "24");
  EXPECT_EQ(DiskWaiting(), std::vector<std::string>{"24"});
  EXPECT_TRUE(account_.Inbox().empty());
  EXPECT_TRUE(ScreenResults().empty());
}

// ---- the rest of a body ----

TEST_F(MailLogicsTest, TheRestOfABodyIsHandedToTheWriter) {
  IncomingMail mail;
  mail.hasHead = true;
  mail.identity = 5;
  mail.subject = "s";
  mail.bodyAnnounced = true;
  mail.bodyLength = 10;
  mail.body = "01234";
  mail.bodyUtf8 = true;
  ASSERT_EQ(writer_.WriteNewMail(mail, false), S_OK);
  const std::string entry = EntryIdToText(account_.Inbox().back());
  // The store holds the first 5 of 10 bytes, so the fetch asks for 5 bytes from position 5. The
  // two halves must join without a gap or an overlap to give "0123456789".
  EventFetchEmailBody fetch("5", entry, 5, 5);
  LogicFetchEmailBody logic(fetch, MailContext());
  EXPECT_EQ(
      logic.HandleResponse(*MailResponse(
          EmailDocument("identity=\"5\"", "<body index=\"1\" charset=\"1\"/>"), {{1, "56789"}})),
      S_OK);
  EXPECT_EQ(test::ReadStream(*account_.OnlyMail(), PR_BODY), "0123456789");
  // A lost connection is kept silent here: there is no message to the screen and no new fetch is
  // posted at once.
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_TRUE(ScreenResults().empty());
  EXPECT_TRUE(reporter_.posted.empty());
}

TEST_F(MailLogicsTest, ABodyAnswerWithoutDataChangesNothing) {
  const std::string entry = StoredMail();
  EventFetchEmailBody fetch("61", entry, 0, 9);
  LogicFetchEmailBody logic(fetch, MailContext());
  // Without a binary part the piece reads as MAPI_E_NOT_FOUND, which goes to the log and not to
  // the caller. The body stays absent instead of being stored as an empty text.
  EXPECT_EQ(logic.HandleResponse(*MailResponse(EmailDocument("identity=\"61\"", ""))), S_OK);
  EXPECT_EQ(test::ReadStream(*account_.OnlyMail(), PR_BODY), "<none>");
  EXPECT_EQ(LogEntries().back(),
            "The rest of a mail could not be stored: " + std::to_string(MAPI_E_NOT_FOUND));
}

// ---- the attachment chain ----

TEST_F(MailLogicsTest, An120000ByteAttachmentIsFetchedInThreePieces) {
  const std::string entry = StoredMail();
  auto event = std::make_unique<EventFetchEmailAttach>("61", entry, 2, 0, 51200, 120000);
  // Position and length of the two follow-up fetches. The first piece covers 0 to 51200 and the
  // second reaches 102400, which leaves 120000 - 102400 = 17600 bytes for the last.
  const std::uint32_t expected[][2] = {{51200, 51200}, {102400, 17600}};
  // Plays the chain by hand: handling one answer stores its bytes and posts the event for the next
  // piece, and that event drives the next turn.
  for (int piece = 0; piece < 3; ++piece) {
    LogicFetchEmailAttach logic(*event, MailContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    ASSERT_EQ(logic.HandleResponse(*Piece(std::string(event->length, 'z'))), S_OK);
    if (piece == 2) break;
    ASSERT_EQ(reporter_.posted.size(), static_cast<std::size_t>(piece + 1));
    auto* next = dynamic_cast<EventFetchEmailAttach*>(reporter_.posted.back().get());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->position, expected[piece][0]);
    EXPECT_EQ(next->length, expected[piece][1]);
    EXPECT_EQ(next->priority, kPriorityRetry);
    EXPECT_EQ(next->order, 2);
    EXPECT_EQ(next->identity, "61");
    EXPECT_EQ(next->entryId, entry);
    EXPECT_EQ(next->progressTotal, 120000u);
    // Takes the posted event over for the next turn. The emptied pointer stays in posted, so its
    // size goes on counting the follow-ups. The static_cast is good because the dynamic_cast above
    // has already proved the type.
    event.reset(static_cast<EventFetchEmailAttach*>(reporter_.posted.back().release()));
  }
  // The last piece completes the attachment and therefore posts nothing more.
  EXPECT_EQ(reporter_.posted.size(), 2u);
  // Building a request opens the display with the total and the position reached, and storing a
  // piece moves it on. The last piece ends the display instead of setting it to 120000.
  EXPECT_EQ(progress_.calls,
            (std::vector<std::string>{"start 120000 0", "set 51200", "start 120000 51200",
                                      "set 102400", "start 120000 102400", "end ok"}));
  // The second argument is the attachment's place in the mail, not the order value 2 that the
  // service uses for it.
  auto attach = test::Attachment(*account_.OnlyMail(), 0);
  EXPECT_EQ(test::ReadStream(*attach, PR_ATTACH_DATA_BIN), std::string(120000, 'z'));
  EXPECT_EQ(test::Prop(*attach, PROP_ATTACH_STATUS).AsLong(), 0);
}

TEST_F(MailLogicsTest, TheChainGoesOnFromWhatIsHeld) {
  const std::string entry = StoredMail();
  // Something else stored the first 1000 bytes meanwhile.
  AttachmentProgress held;
  ASSERT_EQ(writer_.AppendAttachmentChunk(entry, 2, 0, std::string(1000, 'y'), held), S_OK);
  // Starts at the 1000 bytes already held, and the total of 0 means that no progress is to be
  // shown.
  EventFetchEmailAttach event("61", entry, 2, 1000, 51200, 0);
  LogicFetchEmailAttach logic(event, MailContext());
  ASSERT_EQ(logic.HandleResponse(*Piece(std::string(40000, 'y'))), S_OK);
  ASSERT_EQ(reporter_.posted.size(), 1u);
  const auto* next = dynamic_cast<EventFetchEmailAttach*>(reporter_.posted[0].get());
  // The next position comes from what the store holds, 1000 + 40000, and not from the 51200 bytes
  // that were asked for, so a short answer leaves no gap. The 79000 bytes still missing are more
  // than a piece, so the full 51200 are asked for again.
  EXPECT_EQ(next->position, 41000u);
  EXPECT_EQ(next->length, 51200u);
  EXPECT_EQ(next->progressTotal, 0u);
  EXPECT_TRUE(progress_.calls.empty());  // no progress display without a total
}

// If the chain went on after a piece that added nothing, it would ask for the same position again
// without end. So it stops there and closes the display as failed.
TEST_F(MailLogicsTest, TheChainEndsWhenAPieceAddsNothing) {
  const std::string entry = StoredMail();
  const struct {
    const char* what;
    std::function<std::unique_ptr<Response>()> answer;
    bool deleteFirst;
  } cases[] = {
      {"no data", [] { return MailResponse(EmailDocument("identity=\"61\"", "")); }, false},
      {"empty data", [this] { return Piece(""); }, false},
      {"mail deleted", [this] { return Piece("abc"); }, true},
  };
  for (const auto& c : cases) {
    // The display record is shared as well and would otherwise still hold the calls of the case
    // before.
    progress_.calls.clear();
    if (c.deleteFirst) {
      ASSERT_EQ(account_.Folder(PR_CE_IPM_INBOX_ENTRYID)->DeleteMessages(account_.Inbox()), S_OK);
    }
    EventFetchEmailAttach event("61", entry, 2, 0, 51200, 120000);
    LogicFetchEmailAttach logic(event, MailContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    ASSERT_EQ(logic.HandleResponse(*c.answer()), S_OK);
    EXPECT_TRUE(reporter_.posted.empty()) << c.what;
    EXPECT_EQ(progress_.calls, (std::vector<std::string>{"start 120000 0", "end failed"}))
        << c.what;
  }
}

TEST_F(MailLogicsTest, ADownloadThatEndsUnfinishedLosesItsMarkAndWaitsForItsRetry) {
  test::ClockScope clock;
  const std::string entry = StoredMail();
  auto mail = account_.OnlyMail();
  auto attach = test::Attachment(*mail, 0);
  // Keeps the status bits that writing the mail has set and adds the wish for a download. The mark
  // of a running fetch is added separately below, so this value is also what must remain after the
  // failure.
  const std::int32_t wanted =
      test::Prop(*attach, PROP_ATTACH_STATUS).AsLong() | ATTACH_STATUS_DOWNLOAD_WANTED;
  ASSERT_EQ(attach->SetProps(
                {PropValue::Long(PROP_ATTACH_STATUS, wanted | ATTACH_STATUS_FETCH_REQUESTED)}),
            S_OK);
  // The body's state is kept in the status of the mail itself, whereas the attachment has a status
  // of its own.
  ASSERT_EQ(mail->SetProps({PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE |
                                                               MSGSTATUS_REMOTE_DOWNLOAD |
                                                               MSGSTATUS_BODY_FETCH_REQUESTED)}),
            S_OK);
  // Worked out before the failures happen; the comparisons below are exact, so they depend on the
  // test clock not moving on in between.
  const FileTime minuteOn = clock->UtcNow() + 60 * kFileTimeTicksPerSecond;

  EventFetchEmailAttach piece("61", entry, 2, 0, 51200, 0);
  LogicFetchEmailAttach(piece, MailContext()).OnTransportError(E_SOCKET_RECV);
  // Just the mark of the running fetch is gone. If it stayed, the attachment would look as if its
  // fetch were still under way; if the wish went too, nothing would ask for it again.
  EXPECT_EQ(test::Prop(*attach, PROP_ATTACH_STATUS).AsLong(), wanted);
  EXPECT_EQ(test::Prop(*attach, PROP_FETCH_FAILURES).AsLong(), 1);
  EXPECT_EQ(test::Prop(*attach, PROP_FETCH_RETRY_AT).AsTime(), minuteOn);

  EventFetchEmailBody body("61", entry, 0, 9);
  EXPECT_EQ(LogicFetchEmailBody(body, MailContext())
                .HandleResponse(*MakeResponse(E_ACCOUNT_STATE, "<mxml><response/></mxml>")),
            S_OK);
  EXPECT_EQ(test::Prop(*mail, PR_MSG_STATUS).AsLong(),
            MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD);
  // The body counts its failures on the mail and the attachment on itself, so this is 1 and not 2,
  // although both fetches have failed.
  EXPECT_EQ(test::Prop(*mail, PROP_FETCH_FAILURES).AsLong(), 1);
  EXPECT_EQ(test::Prop(*mail, PROP_FETCH_RETRY_AT).AsTime(), minuteOn);
  // No fetch is posted at once; the retry waits for the time stored in PROP_FETCH_RETRY_AT.
  EXPECT_TRUE(reporter_.posted.empty());
}

TEST_F(MailLogicsTest, AFailureCodeClosesTheDisplayAndATransportFailureShowsTheError) {
  const std::string entry = StoredMail();
  EventFetchEmailAttach event("61", entry, 2, 0, 51200, 120000);
  LogicFetchEmailAttach answered(event, MailContext());
  Request request;
  ASSERT_EQ(answered.BuildRequest(request), S_OK);
  EXPECT_EQ(answered.HandleResponse(*MakeResponse(E_ACCOUNT_STATE, "<mxml><response/></mxml>")),
            S_OK);
  // No request is built for this second logic, so the record shows a single start followed by two
  // ends. The answer with a failure code ends the display with true, the lost connection with
  // false.
  LogicFetchEmailAttach cut(event, MailContext());
  cut.OnTransportError(E_SOCKET_RECV);
  EXPECT_EQ(progress_.calls, (std::vector<std::string>{"start 120000 0", "end ok", "end failed"}));
  // Neither failure posts a follow-up piece, and neither sends a result to the screen; the
  // progress display is the one place where the user sees the outcome.
  EXPECT_TRUE(reporter_.posted.empty());
  EXPECT_TRUE(ScreenResults().empty());
}

}  // namespace
}  // namespace orv
