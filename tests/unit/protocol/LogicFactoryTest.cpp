#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "events/Events.h"
#include "protocol/AccountLogics.h"
#include "protocol/LogicFactory.h"
#include "protocol/SessionLogics.h"
#include "protocol/SettingsLogics.h"
#include "protocol/SmsLogics.h"
#include "protocol/SubscriptionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// An event of a given pair that is none of the event classes.
class BareEvent final : public IEvent {
 public:
  // Takes both codes from the test, so a pair can be tried without the data that a real event
  // class of that pair carries.
  BareEvent(std::int32_t category, std::int32_t operation)
      : IEvent(category, operation, kPriorityNormal) {}
};

class LogicFactoryTest : public test::LogicTest {
 protected:
  // The factory only creates logics here and no request is run, so the third argument can be null.
  LogicFactory factory_{reporter_, settings_, nullptr, dir_.path()};
};

TEST_F(LogicFactoryTest, SessionPairsGetTheirClasses) {
  const struct {
    std::function<std::unique_ptr<IEvent>()> make;
    std::type_index logic;
  } cases[] = {
      {[] { return std::make_unique<EventLogin>(UserRecord{}); }, typeid(LogicLogin)},
      {[] { return std::make_unique<EventRegister>("u", "p"); }, typeid(LogicRegister)},
      {[] { return std::make_unique<EventNoop>(); }, typeid(LogicNoop)},
      {[] { return std::make_unique<EventProfile>(ProfileRecord{}); }, typeid(LogicProfile)},
      {[] { return std::make_unique<EventVerifyUser>("t"); }, typeid(LogicVerifyUser)},
      {[] { return std::make_unique<EventUpdatePassWord>("p"); }, typeid(LogicUpdatePassWord)},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<IEvent> event = c.make();
    const std::unique_ptr<ILogic> logic = factory_.CreateLogic(*event);
    ASSERT_NE(logic, nullptr) << c.logic.name();
    const ILogic& made = *logic;
    EXPECT_EQ(std::type_index(typeid(made)), c.logic);
  }
}

TEST_F(LogicFactoryTest, AccountSettingsSubscriptionAndSmsPairsGetTheirClasses) {
  const struct {
    std::function<std::unique_ptr<IEvent>()> make;
    std::type_index logic;
  } cases[] = {
      {[] { return std::make_unique<EventFetchAccount>(); }, typeid(LogicFetchAccount)},
      {[] { return std::make_unique<EventCreateAccount>(MailAccount{}); },
       typeid(LogicCreateAccount)},
      {[] { return std::make_unique<EventUpdateAccount>(MailAccount{}, false); },
       typeid(LogicUpdateAccount)},
      {[] { return std::make_unique<EventDeleteAccount>("1"); }, typeid(LogicDeleteAccount)},
      {[] { return std::make_unique<EventFetchAccountStatus>(); }, typeid(LogicFetchAccountStatus)},
      {[] { return std::make_unique<EventFetchMailConfig>("a@b.c"); },
       typeid(LogicFetchMailConfig)},
      {[] { return std::make_unique<EventFetchMailBox>(); }, typeid(LogicFetchMailBox)},
      {[] { return std::make_unique<EventFetchSyncConfig>(); }, typeid(LogicFetchSyncConfig)},
      {[] { return std::make_unique<EventUpdateSyncConfig>(SyncConfig{}); },
       typeid(LogicUpdateSyncConfig)},
      {[] { return std::make_unique<EventFetchFilter>(); }, typeid(LogicFetchFilter)},
      {[] { return std::make_unique<EventCreateFilter>(SenderFilter{}); },
       typeid(LogicCreateFilter)},
      {[] { return std::make_unique<EventUpdateFilter>(SenderFilter{}); },
       typeid(LogicUpdateFilter)},
      {[] { return std::make_unique<EventDeleteFilter>("1"); }, typeid(LogicDeleteFilter)},
      {[] { return std::make_unique<EventErrorReport>("", 0); }, typeid(LogicErrorReport)},
      {[] { return std::make_unique<EventFetchRss>(); }, typeid(LogicFetchRss)},
      {[] { return std::make_unique<EventCreateRss>("n", "http://a"); }, typeid(LogicCreateRss)},
      {[] { return std::make_unique<EventUpdateRss>(std::vector<std::string>{}); },
       typeid(LogicUpdateRss)},
      {[] { return std::make_unique<EventFetchNewsFlash>(); }, typeid(LogicFetchNewsFlash)},
      {[] { return std::make_unique<EventUpdateNewsFlash>(NewsFlashSubscription{}); },
       typeid(LogicUpdateNewsFlash)},
      {[] { return std::make_unique<EventFetchSMS>(); }, typeid(LogicFetchSMS)},
      {[] { return std::make_unique<EventUpdateSMS>(); }, typeid(LogicUpdateSMS)},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<IEvent> event = c.make();
    const std::unique_ptr<ILogic> logic = factory_.CreateLogic(*event);
    ASSERT_NE(logic, nullptr) << c.logic.name();
    const ILogic& made = *logic;
    EXPECT_EQ(std::type_index(typeid(made)), c.logic);
  }
}

// Overwriting operation after construction gives an event of the right class with an unusual pair.
// Account status and error report still get a logic, as their category alone decides, whereas an
// RSS deletion gets null because that category distinguishes its operations.
TEST_F(LogicFactoryTest, SingleClassCategoriesServeAnyOperation) {
  EventFetchAccountStatus status;
  status.operation = kOpUpdate;
  EXPECT_NE(factory_.CreateLogic(status), nullptr);
  EventErrorReport report("", 0);
  report.operation = kOpFetch;
  EXPECT_NE(factory_.CreateLogic(report), nullptr);
  EventFetchRss rssDelete;
  rssDelete.operation = kOpDelete;
  EXPECT_EQ(factory_.CreateLogic(rssDelete), nullptr);
}

TEST_F(LogicFactoryTest, PasswordFamilyServesAnyOperation) {
  EventUpdatePassWord event("p");
  event.operation = kOpFetch;
  const std::unique_ptr<ILogic> logic = factory_.CreateLogic(event);
  ASSERT_NE(logic, nullptr);
  const ILogic& made = *logic;
  EXPECT_EQ(std::type_index(typeid(made)), std::type_index(typeid(LogicUpdatePassWord)));
}

// The rows cover known categories with an operation they do not have, the unnamed operation 10
// inside the session category, and categories that do not exist, including a negative one. Each
// must give null instead of a nearby match.
TEST_F(LogicFactoryTest, UnknownPairsGetNone) {
  const struct {
    std::int32_t category;
    std::int32_t operation;
  } cases[] = {{kCatAccount, kOpNoop},
               {kCatSession, kOpList},
               {kCatSession, 10},
               {9, kOpFetch},
               {-1, kOpLogin}};
  for (const auto& c : cases) {
    BareEvent event(c.category, c.operation);
    EXPECT_EQ(factory_.CreateLogic(event), nullptr) << c.category << "/" << c.operation;
  }
}

// The pair alone is not enough. BareEvent claims to be a login without a login's data, and
// EventVerifyUser poses as a profile after its operation is changed. Handing either to the logic
// of its pair would treat it as a class it is not, so the factory returns null.
TEST_F(LogicFactoryTest, EventOfTheWrongClassGetsNone) {
  BareEvent login(kCatSession, kOpLogin);
  EXPECT_EQ(factory_.CreateLogic(login), nullptr);
  EventVerifyUser posingAsProfile("t");
  posingAsProfile.operation = kOpProfile;
  EXPECT_EQ(factory_.CreateLogic(posingAsProfile), nullptr);
}

// The keep-alive is the exception to the class check: the same BareEvent that is refused as a
// login is accepted here. Tightening the check for this pair would break it.
TEST_F(LogicFactoryTest, KeepAliveAcceptsAnyEventOfItsPair) {
  BareEvent noop(kCatSession, kOpNoop);
  EXPECT_NE(factory_.CreateLogic(noop), nullptr);
}

}  // namespace
}  // namespace orv
