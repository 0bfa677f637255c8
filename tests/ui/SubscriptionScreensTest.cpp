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
#include "tests/ui/LoggedInApp.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/RssOwnFeedStep.h"
#include "ui/UINews.h"
#include "ui/UIRSSSubscribe.h"

namespace orv::test {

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
  bool AwaitBox(const QString& text) {
    return QTest::qWaitFor([&] { return h_->BoxText() == text; }, 20000);
  }
  // Waits for `text`, then closes its box.
  bool AwaitTold(const QString& text) { return AwaitBox(text) && h_->Told(text); }
  std::string Service(std::vector<std::string> args) {
    std::string output;
    static_cast<void>(service_->Command(std::move(args), "", output));  // empty: failed
    return output;
  }
  UIRSSSubscribe* OpenDownloaded() {
    h_->Command(kCmdRss);
    h_->Press(kCmdDownloadRss);
    if (!AwaitTold("下载RSS列表成功.")) return nullptr;
    return h_->Top<UIRSSSubscribe>();
  }
  void Choose(UIRSSSubscribe* screen, int row) {
    screen->list()->setCurrentItem(screen->list()->topLevelItem(row));
  }
  QStringList Rows(UIRSSSubscribe* screen) {
    QStringList rows;
    for (int i = 0; i < screen->list()->topLevelItemCount(); ++i)
      rows << screen->list()->topLevelItem(i)->text(0);
    return rows;
  }

  static constexpr char kUser[] = "dora_ui1";
  std::unique_ptr<TempDir> serviceDir_;
  std::unique_ptr<TempDir> clientDir_;
  std::unique_ptr<LogScope> log_;
  std::unique_ptr<ServiceProcess> service_;
  std::unique_ptr<OrvantideApp> app_;
  std::unique_ptr<UiHarness> h_;
  std::string news_;  // the category's identity
};

void SubscriptionScreensTest::init() {
  serviceDir_ = std::make_unique<TempDir>();
  clientDir_ = std::make_unique<TempDir>();
  log_ = std::make_unique<LogScope>(clientDir_->path());
  service_ = std::make_unique<ServiceProcess>(serviceDir_->path());
  std::string output;
  QCOMPARE(service_->Command({"user", "add", kUser}, "secret#1\n", output), 0);
  QCOMPARE(service_->Command({"rss", "add-category", "新闻"}, "", output), 0);
  std::istringstream added(output);
  std::string word;
  added >> word >> news_;
  QCOMPARE(
      service_->Command({"rss", "add-feed", "国内", "http://127.0.0.1/home.xml", "--parent", news_},
                        "", output),
      0);
  QCOMPARE(
      service_->Command(
          {"rss", "add-feed", "国际", "http://127.0.0.1/world.xml", "--parent", news_}, "", output),
      0);
  QVERIFY(service_->Start());
  LoggedInApp started;
  const bool loggedIn = StartLoggedIn(clientDir_->path(), *service_, kUser, started);
  app_ = std::move(started.app);
  h_ = std::move(started.h);
  QVERIFY(loggedIn);
}

void SubscriptionScreensTest::cleanup() {
  h_.reset();
  app_.reset();
  service_.reset();
  log_.reset();
}

void SubscriptionScreensTest::TheCatalogueIsDownloadedBrowsedAndSubscribed() {
  UIRSSSubscribe* screen = OpenDownloaded();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("RSS 分类"));
  QVERIFY(screen->gridLines());
  QVERIFY(Rows(screen).contains("新闻( 2 )"));
  QStringList entries;
  for (QAction* action : screen->menu()->actions())
    if (!action->isSeparator()) entries << action->text();
  QCOMPARE(entries, (QStringList{"打    开", "下载列表", "自 定 义", "我的订阅", "返    回"}));
  h_->Press(kCmdOpenRss);
  QVERIFY(h_->Told("没有进行选择,请您确认."));
  h_->Press(kCmdMyRss);
  QVERIFY(h_->Told("你已订阅的rss为空，请您确认."));
  h_->Press(kCmdSubscribeRss);
  QVERIFY(h_->Told("没有进行选择,请您确认."));
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  h_->Press(kCmdOpenRss);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("新闻"));
  QVERIFY(!screen->gridLines());
  QCOMPARE(Rows(screen), (QStringList{"国内", "国际"}));
  Choose(screen, 0);
  h_->Press(kCmdOpenRss);  // a feed opens nothing
  QCOMPARE(Rows(screen), (QStringList{"国内", "国际"}));
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  h_->Press(kCmdSubscribeRss);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在订阅RSS，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  QVERIFY(h_->window->TopScreen() == nullptr);
  QVERIFY(Service({"rss", "list", kUser}).find("国际 http://127.0.0.1/world.xml *") !=
          std::string::npos);
  std::ifstream saved(h_->File("rss.xml"));
  const std::string text((std::istreambuf_iterator<char>(saved)), {});
  QVERIFY(text.find("subscribed=\"1\"") != std::string::npos);
  // Back from a category goes up, back at the top closes.
  screen = OpenDownloaded();
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  h_->Press(kCmdOpenRss);
  h_->Press(kCmdBack);
  QCOMPARE(screen->list()->headerItem()->text(0), QString("RSS 分类"));
  h_->Press(kCmdCancel);
  QVERIFY(h_->window->TopScreen() == nullptr);
}

void SubscriptionScreensTest::MySubscriptionsAreUpdatedAndTheLimitIsTold() {
  UIRSSSubscribe* screen = OpenDownloaded();
  Choose(screen, Rows(screen).indexOf("新闻( 2 )"));
  h_->Press(kCmdOpenRss);
  screen->list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  QCOMPARE(Service({"rss", "limit", kUser, "1"}).empty(), false);
  h_->Press(kCmdSubscribeRss);
  QVERIFY(AwaitTold("订阅RSS超出限制，请您确认!"));
  QVERIFY(h_->window->TopScreen() == screen);
  screen->list()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  h_->Press(kCmdSubscribeRss);
  QVERIFY(AwaitTold("订阅成功"));
  screen = OpenDownloaded();
  h_->Press(kCmdMyRss);
  QVERIFY(screen->showsMine());
  QCOMPARE(screen->list()->headerItem()->text(0), QString("我的RSS列表"));
  QCOMPARE(Rows(screen), QStringList{"国内"});
  QCOMPARE(screen->list()->topLevelItem(0)->checkState(0), Qt::Checked);
  QCOMPARE(screen->softKeys().left()->text(), QString("更新订阅"));
  QCOMPARE(screen->softKeys().right()->text(), QString("返回"));
  screen->list()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  h_->Press(kCmdUpdateRss);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在更新RSS订阅，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  QVERIFY(h_->window->TopScreen() == nullptr);
  QVERIFY(Service({"rss", "list", kUser}).find(" *") == std::string::npos);
}

void SubscriptionScreensTest::AnOwnFeedIsCheckedAndSubscribed() {
  UIRSSSubscribe* screen = OpenDownloaded();
  h_->Press(kCmdOwnFeed);
  auto* step = h_->Front<RssOwnFeedStep>();
  QVERIFY(step != nullptr);
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("http://"));
  h_->Type("name", "  ");
  h_->Press(kCmdOk);
  QVERIFY(h_->Told("输入名称有误，请您确认."));
  h_->Type("name", "我的博客");
  h_->Type("address", "ftp://127.0.0.1/blog.xml");
  h_->Press(kCmdOk);
  QVERIFY(h_->Told("地址格式不正确，请检查."));
  h_->Press(kCmdCancel);
  QVERIFY(h_->Front() == screen);
  h_->Press(kCmdOwnFeed);
  h_->Type("name", "我的博客");
  h_->Type("address", "HTTP://127.0.0.1/blog.xml");
  h_->Press(kCmdOk);
  QCOMPARE(h_->Front()->waitDialog().WaitingText(), QString("正在订阅RSS，请稍候!"));
  QVERIFY(AwaitTold("订阅成功"));
  QVERIFY(h_->Front() == screen);
  QVERIFY(Service({"rss", "list", kUser}).find("我的博客") != std::string::npos);
  h_->Press(kCmdMyRss);
  QCOMPARE(Rows(screen), QStringList{"我的博客"});
}

void SubscriptionScreensTest::TheNewsFlashChangesOnlyWhenSomethingChanged() {
  h_->Lock()->newsFlash.weatherCity = "999";
  h_->Command(kCmdNewsFlash);
  auto* screen = h_->Top<UINews>();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->city()->count(), 34);
  QCOMPARE(screen->city()->currentText(), QString("北京"));
  QVERIFY(screen->weather()->isChecked());
  QVERIFY(screen->city()->isEnabled());
  screen->weather()->setChecked(false);
  QVERIFY(!screen->city()->isEnabled());
  h_->Press(kCmdOk);  // weather off, news on: posted
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在修改墨隼快报订阅关系,请稍候."));
  QVERIFY(AwaitTold("修改成功"));
  QVERIFY(h_->window->TopScreen() == nullptr);
  QVERIFY(Service({"newsflash", "show", kUser}).find("weather=0") != std::string::npos);
  h_->Command(kCmdNewsFlash);
  screen = h_->Top<UINews>();
  QVERIFY(!screen->weather()->isChecked());
  QVERIFY(!screen->city()->isEnabled());
  h_->Press(kCmdOk);  // unchanged: closes at once
  QVERIFY(h_->window->TopScreen() == nullptr);
  QCOMPARE(h_->BoxCount(), 0);
  h_->Command(kCmdNewsFlash);
  screen = h_->Top<UINews>();
  screen->weather()->setChecked(true);
  screen->city()->setCurrentIndex(screen->city()->findText("浙江 杭州"));
  screen->news()->setChecked(false);
  h_->Press(kCmdOk);
  QVERIFY(AwaitTold("修改成功"));
  const std::string shown = Service({"newsflash", "show", kUser});
  QVERIFY2(shown.find("weather=1\ncity=571\nnews=0") != std::string::npos, shown.c_str());
  QCOMPARE(h_->Lock()->newsFlash.weatherCity, std::string("571"));
}

ORV_UI_SUITE(SubscriptionScreensTest);

}  // namespace orv::test

#include "SubscriptionScreensTest.moc"
