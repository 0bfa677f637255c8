// orvantide-ctl's rss and newsflash commands against a running orvantided
// and orvantide-service over loopback: the catalogue's download, subscribe
// and unsubscribe, an own feed, the limit, and the news flash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tests/integration/ControlledClient.h"
#include "tests/integration/HeadlessProcess.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using test::HeadlessProcess;

constexpr char kUser[] = "erik_ctl";
constexpr char kPassword[] = "secret12";

class SubscriptionControlTest : public test::ControlledClientTest {
 protected:
  void SetUp() override {
    std::string output;
    ASSERT_EQ(service_.Command({"rss", "add-category", "体育"}, "", output), 0);
    std::istringstream added(output);
    std::string word;
    added >> word >> sport_;
    ASSERT_EQ(service_.Command(
                  {"rss", "add-feed", "足球", "http://127.0.0.1/ball.xml", "--parent", sport_}, "",
                  output),
              0);
    std::istringstream feed(output);
    feed >> word >> ball_;
    StartClient(kUser, kPassword);
  }

  std::string ServiceSays(std::vector<std::string> args) {
    std::string output;
    EXPECT_EQ(service_.Command(std::move(args), "", output), 0);
    return output;
  }

  std::string sport_;
  std::string ball_;
};

TEST_F(SubscriptionControlTest, FeedsAreListedSubscribedAddedAndUnsubscribed) {
  const CtlRun list = Ctl({"rss", "list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_NE(list.out.find(ball_ + "\t" + sport_ + "\tfeed\tno\t足球"), std::string::npos)
      << list.out;
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {{"rss", "subscribe"}, 2, "needs the identity"},
      {{"rss", "subscribe", sport_}, 65, "no feed " + sport_},
      {{"rss", "subscribe", ball_}, 0, "subscribed"},
      {{"rss", "subscribe", ball_}, 0, "subscribed already"},
      {{"rss", "unsubscribe", "999"}, 65, "not subscribed"},
      {{"rss", "add", "  ", "http://127.0.0.1/mine.xml"}, 65, "only blanks"},
      {{"rss", "add", "mine", "https://127.0.0.1/mine.xml"}, 65, "begins with http://"},
      {{"rss", "add", "博客", "HTTP://127.0.0.1/mine.xml"}, 0, "added and subscribed"},
      {{"rss", "unsubscribe", ball_}, 0, "unsubscribed"},
      {{"rss", "remove"}, 2, "expected list"},
  };
  for (const Case& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[1] << ": " << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
  }
  const std::string held = ServiceSays({"rss", "list", kUser});
  EXPECT_NE(held.find("博客"), std::string::npos) << held;
  EXPECT_EQ(held.find("足球 http://127.0.0.1/ball.xml *"), std::string::npos) << held;
  ServiceSays({"rss", "limit", kUser, "1"});
  const CtlRun over = Ctl({"rss", "subscribe", ball_});
  EXPECT_EQ(over.code, 69);
  EXPECT_NE(over.err.find("limit of subscribed feeds"), std::string::npos) << over.err;
}

TEST_F(SubscriptionControlTest, TheNewsFlashIsShownAndChangedAfterItsChecks) {
  const CtlRun shown = Ctl({"newsflash", "show"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("city: "), std::string::npos) << shown.out;
  EXPECT_EQ(Ctl({"newsflash", "set", "city=999"}).code, 2);
  EXPECT_EQ(Ctl({"newsflash", "set", "news=maybe"}).code, 2);
  const CtlRun changed = Ctl({"newsflash", "set", "weather=yes", "city=571", "news=no"});
  EXPECT_EQ(changed.code, 0) << changed.err;
  EXPECT_NE(changed.out.find("changed"), std::string::npos) << changed.out;
  EXPECT_NE(Ctl({"newsflash", "set", "city=571", "news=no"}).out.find("nothing changed"),
            std::string::npos);
  const std::string held = ServiceSays({"newsflash", "show", kUser});
  EXPECT_NE(held.find("weather=1\ncity=571\nnews=0"), std::string::npos) << held;
}

}  // namespace
}  // namespace orv
