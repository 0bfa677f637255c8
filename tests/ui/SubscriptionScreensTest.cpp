// The RSS and news-flash screens driven as a user would, over the
// application object against orvantide-service on 127.0.0.1: the
// catalogue's download and levels, subscribe, the my-subscriptions update,
// an own feed, the service's limit, and the news-flash choice.
#include <QComboBox>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/OrvantideApp.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ServiceClient.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/RssOwnFeedStep.h"
#include "ui/UINews.h"
#include "ui/UIRSSSubscribe.h"

namespace orv::test {

// Each test runs in the same frame: init() starts a client with a catalogue of one category and
// two feeds, the test presses commands on the front screen through the harness, and cleanup()
// drops the client. Results are checked twice where possible, on the screens and in what the
// service's command line reports. Answers arrive asynchronously, so a test awaits the expected box
// before it looks at the state that follows.
class SubscriptionScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void TheCatalogueIsDownloadedBrowsedAndSubscribed();
  void MySubscriptionsAreUpdatedAndTheLimitIsTold();
  void AnOwnFeedIsCheckedAndSubscribed();
  void TheNewsFlashChangesOnlyWhenSomethingChanged();

 private:
  // qWaitFor keeps the event loop running while it polls, so the service's answer can reach the
  // screen; after 20 seconds without the text it gives false.
  bool AwaitBox(const QString& text) {
    return QTest::qWaitFor([&] { return c_->h->BoxText() == text; }, 20000);
  }
  // Waits for `text`, then closes its box.
  bool AwaitTold(const QString& text) { return AwaitBox(text) && c_->h->Told(text); }
  std::string Service(std::vector<std::string> args) {
    std::string output;
    static_cast<void>(c_->service->Command(std::move(args), "", output));  // empty: failed
    return output;
  }
  // Needs the success box to come and be closed first; gives null when it never comes or when
  // another kind of screen is on top.
  UIRSSSubscribe* OpenDownloaded() {
    c_->h->Command(kCmdRss);
    c_->h->Press(kCmdDownloadRss);
    if (!AwaitTold("下载RSS列表成功.")) return nullptr;
    return c_->h->Top<UIRSSSubscribe>();
  }
  // Makes the row current without ticking it. Opening goes by the current row, subscribing by the
  // ticks.
  void Choose(UIRSSSubscribe* screen, int row) {
    screen->list()->setCurrentItem(screen->list()->topLevelItem(row));
  }
  QStringList Rows(UIRSSSubscribe* screen) {
    QStringList rows;
    for (int i = 0; i < screen->list()->topLevelItemCount(); ++i)
      rows << screen->list()->topLevelItem(i)->text(0);
    return rows;
  }

  // Start() and the service commands must name the same user, or the lists read back would belong
  // to someone else.
  static constexpr char kUser[] = "dora_ui1";
  // Replaced for each test, so no screen or setting held by the client carries over to the next.
  std::unique_ptr<ServiceClient> c_;
  std::string news_;  // the category's identity
};

void SubscriptionScreensTest::init() {
  c_ = std::make_unique<ServiceClient>();
  // A false from this preparation fails init(), and QTest then skips the test function instead of
  // running it on an incomplete catalogue.
  QVERIFY(c_->Start(kUser, [&](ServiceProcess& service) {
    std::string output;
    if (service.Command({"rss", "add-category", "新闻"}, "", output) != 0) return false;
    std::istringstream added(output);
    std::string word;
    // The second word of the command's output is the new category's identity, which both feeds
    // need as their parent.
    added >> word >> news_;
    return service.Command(
               {"rss", "add-feed", "国内", "http://127.0.0.1/home.xml", "--parent", news_}, "",
               output) == 0 &&
           service.Command(
               {"rss", "add-feed", "国际", "http://127.0.0.1/world.xml", "--parent", news_}, "",
               output) == 0;
  }));
}

void SubscriptionScreensTest::cleanup() { c_.reset(); }

void SubscriptionScreensTest::TheCatalogueIsDownloadedBrowsedAndSubscribed() {
  UIRSSSubscribe* screen = OpenDownloaded();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("RSS 分类"));
  QVERIFY(screen->gridLines());
  // The row shows the category's name and its number of feeds, here the two added in init().
  // Checking with contains() leaves room for other categories.
  QVERIFY(Rows(screen).contains("新闻( 2 )"));
  QStringList entries;
  for (QAction* action : screen->menu()->actions())
    if (!action->isSeparator()) entries << action->text();
  QCOMPARE(entries, (QStringList{"打    开", "下载列表", "自 定 义", "我的订阅", "返    回"}));
  c_->h->Press(kCmdOpenRss);
  QVERIFY(c_->h->Told("没有进行选择,请您确认."));
  // With nothing subscribed the box is told and the catalogue stays, so the rows used below are
  // still there.
  c_->h->Press(kCmdMyRss);
  QVERIFY(c_->h->Told("你已订阅的rss为空，请您确认."));
  c_->h->Press(kCmdSubscribeRss);
  QVERIFY(c_->h->Told("没有进行选择,请您确认."));
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  c_->h->Press(kCmdOpenRss);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("新闻"));
  QVERIFY(!screen->gridLines());
  QCOMPARE(Rows(screen), (QStringList{"国内", "国际"}));
  Choose(screen, 0);
  c_->h->Press(kCmdOpenRss);  // a feed opens nothing
  QCOMPARE(Rows(screen), (QStringList{"国内", "国际"}));
  // Row 1 is ticked while row 0 is still current: the service must list "国际", which shows that
  // ticks decide what is subscribed.
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  c_->h->Press(kCmdSubscribeRss);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在订阅RSS，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  // The asterisk after the address marks a subscribed feed in the service's list.
  QVERIFY(Service({"rss", "list", kUser}).find("国际 http://127.0.0.1/world.xml *") !=
          std::string::npos);
  // The subscription must also reach the catalogue file in the program directory, not just the
  // service.
  std::ifstream saved(c_->h->File("rss.xml"));
  const std::string text((std::istreambuf_iterator<char>(saved)), {});
  QVERIFY(text.find("subscribed=\"1\"") != std::string::npos);
  // Back from a category goes up, back at the top closes.
  screen = OpenDownloaded();
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  c_->h->Press(kCmdOpenRss);
  c_->h->Press(kCmdBack);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("RSS 分类"));
  c_->h->Press(kCmdCancel);
  QVERIFY(c_->h->window->TopScreen() == nullptr);
}

void SubscriptionScreensTest::MySubscriptionsAreUpdatedAndTheLimitIsTold() {
  UIRSSSubscribe* screen = OpenDownloaded();
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  c_->h->Press(kCmdOpenRss);
  screen->list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  // The limit drops to 1 after two feeds are ticked, so the service has to refuse the request.
  // Output that isn't empty shows the command worked.
  QCOMPARE(Service({"rss", "limit", kUser, "1"}).empty(), false);
  c_->h->Press(kCmdSubscribeRss);
  QVERIFY(AwaitTold("订阅RSS超出限制，请您确认!"));
  // A refusal keeps the screen and its ticks, so removing one tick is enough to try again.
  QVERIFY(c_->h->window->TopScreen() == screen);
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  c_->h->Press(kCmdSubscribeRss);
  QVERIFY(AwaitTold("订阅成功"));
  // Success closed the earlier screen, so the pointer has to be fetched again.
  screen = OpenDownloaded();
  c_->h->Press(kCmdMyRss);
  QVERIFY(screen->showsMine());
  QCOMPARE(screen->list()->headerItem()->text(0), QString("我的RSS列表"));
  QCOMPARE(Rows(screen), QStringList{"国内"});
  QCOMPARE(screen->list()->topLevelItem(0)->checkState(0), Qt::Checked);
  QCOMPARE(screen->softKeys().left()->text(), QString("更新订阅"));
  QCOMPARE(screen->softKeys().right()->text(), QString("返回"));
  // Updating with the only tick removed unsubscribes the feed: no asterisk may remain in the
  // service's list.
  screen->list()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  c_->h->Press(kCmdUpdateRss);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在更新RSS订阅，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QVERIFY(Service({"rss", "list", kUser}).find(" *") == std::string::npos);
}

void SubscriptionScreensTest::AnOwnFeedIsCheckedAndSubscribed() {
  UIRSSSubscribe* screen = OpenDownloaded();
  c_->h->Press(kCmdOwnFeed);
  auto* step = c_->h->Front<RssOwnFeedStep>();
  QVERIFY(step != nullptr);
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("http://"));
  c_->h->Type("name", "  ");
  c_->h->Press(kCmdOk);
  QVERIFY(c_->h->Told("输入名称有误，请您确认."));
  c_->h->Type("name", "我的博客");
  c_->h->Type("address", "ftp://127.0.0.1/blog.xml");
  c_->h->Press(kCmdOk);
  QVERIFY(c_->h->Told("地址格式不正确，请检查."));
  c_->h->Press(kCmdCancel);
  QVERIFY(c_->h->Front() == screen);
  c_->h->Press(kCmdOwnFeed);
  c_->h->Type("name", "我的博客");
  // The scheme is accepted in capitals as well; the ftp address above was refused.
  c_->h->Type("address", "HTTP://127.0.0.1/blog.xml");
  c_->h->Press(kCmdOk);
  QCOMPARE(c_->h->Front()->waitDialog().WaitingText(), QString("正在订阅RSS，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  // Only the step closes after an own feed, while subscribing from the catalogue closes the whole
  // screen.
  QVERIFY(c_->h->Front() == screen);
  QVERIFY(Service({"rss", "list", kUser}).find("我的博客") != std::string::npos);
  c_->h->Press(kCmdMyRss);
  QCOMPARE(Rows(screen), QStringList{"我的博客"});
}

void SubscriptionScreensTest::TheNewsFlashChangesOnlyWhenSomethingChanged() {
  // No city in the list has this code, so the screen has to fall back to "北京".
  c_->h->Lock()->newsFlash.weatherCity = "999";
  c_->h->Command(kCmdNewsFlash);
  auto* screen = c_->h->Top<UINews>();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->city()->count(), 34);
  QCOMPARE(screen->city()->currentText(), QString("北京"));
  QVERIFY(screen->weather()->isChecked());
  QVERIFY(screen->city()->isEnabled());
  screen->weather()->setChecked(false);
  QVERIFY(!screen->city()->isEnabled());
  c_->h->Press(kCmdOk);  // weather off, news on: posted
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在修改墨隼快报订阅关系,请稍候."));
  QVERIFY(AwaitTold("修改成功"));
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QVERIFY(Service({"newsflash", "show", kUser}).find("weather=0") != std::string::npos);
  c_->h->Command(kCmdNewsFlash);
  // The new screen takes its state from the saved choice: weather off, and the city therefore
  // disabled.
  screen = c_->h->Top<UINews>();
  QVERIFY(!screen->weather()->isChecked());
  QVERIFY(!screen->city()->isEnabled());
  c_->h->Press(kCmdOk);  // unchanged: closes at once
  QVERIFY(c_->h->window->TopScreen() == nullptr);
  QCOMPARE(c_->h->BoxCount(), 0);
  c_->h->Command(kCmdNewsFlash);
  screen = c_->h->Top<UINews>();
  screen->weather()->setChecked(true);
  screen->city()->setCurrentIndex(screen->city()->findText("浙江 杭州"));
  screen->news()->setChecked(false);
  c_->h->Press(kCmdOk);
  QVERIFY(AwaitTold("修改成功"));
  // Weather, city and news must all arrive in one update; "浙江 杭州" travels as its code 571, which
  // the local settings also take.
  const std::string shown = Service({"newsflash", "show", kUser});
  QVERIFY2(shown.find("weather=1\ncity=571\nnews=0") != std::string::npos, shown.c_str());
  QCOMPARE(c_->h->Lock()->newsFlash.weatherCity, std::string("571"));
}

// Registers the suite during static initialisation, before main() walks the list; the class name
// is what the command line selects.
ORV_UI_SUITE(SubscriptionScreensTest);

}  // namespace orv::test

#include "SubscriptionScreensTest.moc"
