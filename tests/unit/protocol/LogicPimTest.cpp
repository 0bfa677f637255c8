#include <gtest/gtest.h>

#include <filesystem>

#include "base/ReadAll.h"
#include "pim/MemoryPimStore.h"
#include "protocol/PimLogics.h"
#include "protocol/pim/CalendarText.h"
#include "protocol/pim/ContactText.h"
#include "tests/unit/protocol/LogicTestSupport.h"
#include "transport/StreamBuffer.h"

namespace orv {
namespace {

class LogicPimTest : public test::LogicTest {
 protected:
  LogicContext PimContext() {
    LogicContext context = Context();
    context.pimStore = &store_;
    return context;
  }
  PimOid AddContact(const std::string& lastName) {
    PimContact c;
    c.lastName = lastName;
    PimOid oid = 0;
    EXPECT_EQ(store_.CreateItem(c, oid), S_OK);
    return oid;
  }
  // Pairs an item with the service as a finished sync leaves it.
  void Pair(PimKind kind, PimOid oid, const std::string& sid) {
    PimHelper helper(&store_, kind, dir_.path());
    ASSERT_EQ(helper.SaveBackup(std::to_string(oid)), S_OK);
    PimMapping mapping(kind, dir_.path());
    static_cast<void>(mapping.LoadMapping());
    mapping.AppendEntry({std::to_string(oid), sid, "v1"});
    ASSERT_EQ(mapping.SaveMapping(), S_OK);
  }
  PimMappingList Mapping(PimKind kind) {
    PimMapping mapping(kind, dir_.path());
    static_cast<void>(mapping.LoadMapping());
    return mapping.Entries();
  }
  static void AddPart(Response& response, std::uint16_t index, const std::string& text) {
    auto data = std::make_unique<StreamBuffer>(1024);
    data->Write(text.data(), static_cast<int>(text.size()));
    PartRecord part;
    part.index = index;
    part.length = static_cast<std::uint32_t>(text.size());
    part.data = std::move(data);
    response.parts.push_back(std::move(part));
  }
  void EnableCounts() { settings_.Lock()->pimCounts = std::make_unique<PimSyncCounts>(); }
  PimSyncCounts Counts() { return *settings_.Lock()->pimCounts; }

  MemoryPimStore store_;
};

TEST_F(LogicPimTest, UploadSendsNewAndChangedItemsWithTheirTextsAndSkipsTheRest) {
  const PimOid a = AddContact("A"), b = AddContact("B"), c = AddContact("C");
  const PimOid changed = AddContact("D"), same = AddContact("E"), enterprise = AddContact("F");
  Pair(PimKind::kContacts, changed, "s-d");
  Pair(PimKind::kContacts, same, "s-e");
  PimContact d;
  d.lastName = "D2";
  ASSERT_EQ(store_.SaveItem(changed, d), S_OK);
  ASSERT_TRUE(ReplaceFileAtomically(
      dir_.File("econtact.xml"),
      "<mapping><econtact><OID>" + std::to_string(enterprise) + "</OID></econtact></mapping>"));

  EventUpdatePim event(0, 1, false, screen_.handle());
  LogicUpdatePim logic(event, PimContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  const auto oid = [](PimOid o) { return std::to_string(o); };
  EXPECT_EQ(test::Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"PIM\">"
            "<pimtype value=\"Contact\"><synctype value=\"1\">"
            "<pim operation=\"create\" oid=\"" +
                oid(a) +
                "\" index=\"1\"/>"
                "<pim operation=\"create\" oid=\"" +
                oid(b) +
                "\" index=\"2\"/>"
                "<pim operation=\"create\" oid=\"" +
                oid(c) +
                "\" index=\"3\"/>"
                "<pim operation=\"modify\" oid=\"" +
                oid(changed) +
                "\" sid=\"s-d\" version=\"v1\" index=\"4\"/>"
                "</synctype></pimtype></type></request></mxml>");
  ASSERT_EQ(request.parts.size(), 4u);
  for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(request.parts[i].index, i + 1);
  EXPECT_EQ(ReadAll(*request.parts[3].data), ContactToCardText(d));
  EXPECT_EQ(request.parts[3].length, ContactToCardText(d).size());
}

TEST_F(LogicPimTest, AnItemGoneFromTheHandsetIsSentAsADeleteOfItsSid) {
  PimOid oid = 0;
  ASSERT_EQ(store_.CreateItem(PimAppointment{}, oid), S_OK);
  Pair(PimKind::kAppointments, oid, "s-1");
  ASSERT_EQ(store_.DeleteItem(PimKind::kAppointments, oid), S_OK);
  EventUpdatePim event(1, 0, false, screen_.handle());
  LogicUpdatePim logic(event, PimContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_NE(test::Compact(request.document)
                .find("<synctype value=\"0\"><pim operation=\"delete\" sid=\"s-1\"/></synctype>"),
            std::string::npos)
      << test::Compact(request.document);
  EXPECT_TRUE(request.parts.empty());

  auto response = MakeResponse(
      S_OK,
      "<mxml><response><pim operation=\"delete\" sid=\"s-1\" errorcode=\"0\"/></response>"
      "</mxml>");
  EXPECT_EQ(logic.HandleResponse(*response), S_OK);
  EXPECT_TRUE(Mapping(PimKind::kAppointments).empty());
  EXPECT_FALSE(FileExists("PIMBackup/" + std::to_string(oid) + ".vcs"));
  EXPECT_EQ(ScreenResults(), std::vector<MessageParam>{0});
}

TEST_F(LogicPimTest, UploadAnswerPairsEveryElementCountsThemAllAndFollowsWithTheDownload) {
  EnableCounts();
  const PimOid a = AddContact("A"), b = AddContact("B");
  Pair(PimKind::kContacts, b, "s-b");
  EventUpdatePim event(0, 2, true, screen_.handle());
  LogicUpdatePim logic(event, PimContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  const std::string oa = std::to_string(a), ob = std::to_string(b);
  auto response = MakeResponse(
      S_OK, ("<mxml><response><pim operation=\"create\" oid=\"" + oa +
             "\" sid=\"s-a\" version=\"1\" errorcode=\"0\"/><pim operation=\"modify\" oid=\"" + ob +
             "\" sid=\"s-b\" version=\"2\" errorcode=\"500\"/><pim operation=\"delete\" "
             "sid=\"nobody\"/><pim operation=\"other\"/><pim/></response></mxml>")
                .c_str());
  EXPECT_EQ(logic.HandleResponse(*response), S_OK);
  EXPECT_EQ(Mapping(PimKind::kContacts), (PimMappingList{{oa, "s-a", "1"}, {ob, "s-b", "2"}}));
  EXPECT_TRUE(FileExists("PIMBackup/" + oa + ".vcf"));
  EXPECT_EQ(Counts().contactsSent, 5);
  ASSERT_EQ(reporter_.posted.size(), 1u);
  const auto* fetch = dynamic_cast<EventFetchPim*>(reporter_.posted[0].get());
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->kind, 0);
  EXPECT_EQ(fetch->syncMode, 2);
  EXPECT_EQ(fetch->priority, 5);
  EXPECT_EQ(fetch->window, screen_.handle());
  EXPECT_TRUE(ScreenResults().empty());
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"更新PIM成功"});
}

TEST_F(LogicPimTest, AFailedUploadChangesNothing) {
  const PimOid a = AddContact("A");
  EventUpdatePim event(0, 0, true, screen_.handle());
  LogicUpdatePim logic(event, PimContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  auto response = MakeResponse(500, "<mxml/>");
  EXPECT_EQ(logic.HandleResponse(*response), 500);
  EXPECT_TRUE(Mapping(PimKind::kContacts).empty());
  EXPECT_FALSE(FileExists("PIMBackup/" + std::to_string(a) + ".vcf"));
  EXPECT_TRUE(reporter_.posted.empty());
  EXPECT_EQ(ScreenResults(), std::vector<MessageParam>{500});
  EXPECT_EQ(LogEntries(), std::vector<std::string>{"更新PIM失败"});
}

TEST_F(LogicPimTest, DownloadRequestPrunesGoneItemsAndTellsChangesByTheRule) {
  const PimOid kept = AddContact("K"), gone = AddContact("G");
  Pair(PimKind::kContacts, kept, "s-k");
  Pair(PimKind::kContacts, gone, "s-g");
  ASSERT_EQ(store_.DeleteItem(PimKind::kContacts, gone), S_OK);
  PimContact k;
  k.lastName = "K2";
  ASSERT_EQ(store_.SaveItem(kept, k), S_OK);
  for (const int rule : {0, 1}) {
    EventFetchPim event(0, rule, screen_.handle());
    LogicFetchPim logic(event, PimContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    EXPECT_NE(test::Compact(request.document)
                  .find(rule == 0 ? "<pim sid=\"s-k\" version=\"v1\"/></synctype>"
                                  : "<pim sid=\"s-k\" version=\"v1\" modified=\"1\"/></synctype>"),
              std::string::npos)
        << test::Compact(request.document);
  }
  EXPECT_EQ(Mapping(PimKind::kContacts), (PimMappingList{{std::to_string(kept), "s-k", "v1"}}));
  EXPECT_FALSE(FileExists("PIMBackup/" + std::to_string(gone) + ".vcf"));
}

TEST_F(LogicPimTest, DownloadModifyGivesTheItemANewOidAndTheReceivedBackup) {
  EnableCounts();
  PimTask t;
  t.subject = "Old";
  PimOid old = 0;
  ASSERT_EQ(store_.CreateItem(t, old), S_OK);
  Pair(PimKind::kTasks, old, "s-t");
  EventFetchPim event(2, 1, screen_.handle());
  LogicFetchPim logic(event, PimContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  PimTask n;
  n.subject = "New";
  const std::string text = TaskToCalendarText(n);
  auto response = MakeResponse(
      S_OK,
      "<mxml><response><pim operation=\"modify\" sid=\"s-t\" version=\"v2\" index=\"1\"/>"
      "<pim operation=\"create\" sid=\"s-x\" version=\"v1\" index=\"9\"/></response></mxml>");
  AddPart(*response, 1, text);
  EXPECT_EQ(logic.HandleResponse(*response), S_OK);
  std::vector<PimOid> oids;
  ASSERT_EQ(store_.ListItems(PimKind::kTasks, oids), S_OK);
  ASSERT_EQ(oids.size(), 1u);
  EXPECT_NE(oids[0], old);
  PimItem item;
  ASSERT_EQ(store_.ReadItem(PimKind::kTasks, oids[0], item), S_OK);
  EXPECT_EQ(std::get<PimTask>(item).subject, "New");
  EXPECT_FALSE(FileExists("PIMBackup/" + std::to_string(old) + ".vcs"));
  EXPECT_EQ(FileText("PIMBackup/" + std::to_string(oids[0]) + ".vcs"), text);
  EXPECT_EQ(Mapping(PimKind::kTasks), (PimMappingList{{std::to_string(oids[0]), "s-t", "v2"}}));
  EXPECT_EQ(Counts().tasksReceived, 2);
  EXPECT_EQ(ScreenResults(), std::vector<MessageParam>{0});
}

TEST_F(LogicPimTest, IncrementalCreateForAMappedSidKeepsTheOldItemBesideANewOne) {
  const PimOid old = AddContact("Old");
  Pair(PimKind::kContacts, old, "s-1");
  for (const int rule : {0, 2}) {
    EventFetchPim event(0, rule, screen_.handle());
    LogicFetchPim logic(event, PimContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    auto response = MakeResponse(
        S_OK,
        "<mxml><response><pim operation=\"create\" sid=\"s-1\" version=\"v2\" index=\"1\"/>"
        "</response></mxml>");
    AddPart(*response, 1, "BEGIN:VCARD\r\nN:New;;\r\nEND:VCARD\r\n");
    EXPECT_EQ(logic.HandleResponse(*response), S_OK);
  }
  std::vector<PimOid> oids;
  ASSERT_EQ(store_.ListItems(PimKind::kContacts, oids), S_OK);
  ASSERT_EQ(oids.size(), 3u);
  // Rule 0 appended a second pairing; rule 2 dropped both before its own.
  EXPECT_EQ(Mapping(PimKind::kContacts).size(), 2u);
  EXPECT_FALSE(FileExists("PIMBackup/" + std::to_string(old) + ".vcf"));
}

TEST_F(LogicPimTest, WithoutAStoreNothingIsSent) {
  AddContact("A");
  EventUpdatePim update(0, 0, false, screen_.handle());
  LogicUpdatePim upload(update, Context());
  Request request;
  EXPECT_EQ(upload.BuildRequest(request), E_FAIL);
  EventFetchPim fetch(0, 0, screen_.handle());
  LogicFetchPim download(fetch, Context());
  Request second;
  EXPECT_EQ(download.BuildRequest(second), E_FAIL);
  EventFetchPim wrongKind(3, 0, screen_.handle());
  LogicFetchPim wrong(wrongKind, PimContext());
  Request third;
  EXPECT_EQ(wrong.BuildRequest(third), E_INVALIDARG);
}

TEST_F(LogicPimTest, TheFactoryMakesBothOperations) {
  LogicFactory factory(reporter_, settings_, nullptr, dir_.path());
  EventFetchPim fetch(0, 0);
  EventUpdatePim update(0, 0, false);
  EXPECT_NE(dynamic_cast<LogicFetchPim*>(factory.CreateLogic(fetch).get()), nullptr);
  EXPECT_NE(dynamic_cast<LogicUpdatePim*>(factory.CreateLogic(update).get()), nullptr);
}

}  // namespace
}  // namespace orv
