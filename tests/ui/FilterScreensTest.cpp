// The sender filter screens over the scripted application: the mode and
// its white-list guard, add and modify with their messages, removal, the
// contact import still to come.
#include <QTest>

#include "events/Events.h"
#include "events/Messages.h"
#include "tests/ui/Suites.h"
#include "tests/ui/UiHarness.h"
#include "ui/Commands.h"
#include "ui/FilterEntryStep.h"
#include "ui/UIFilter.h"

namespace orv::test {

namespace {

// Registers the client, posts a login result of 0 and opens the filter screen by its menu command.
// Both entries have type 1 and the mode is 1 too, so the client starts with no entry that would
// allow mode 2. The posted events are cleared last, so a test counts from zero.
std::unique_ptr<UiHarness> FiltersOpen() {
  auto h = std::make_unique<UiHarness>([](SettingsData& s) {
    MakeRegistered(s, true);
    s.sync.filterType = 1;
    s.filters = {{"11", 1, "spam@x.cn"}, {"12", 1, "ads@y.cn"}};
  });
  h->Start();
  h->Post(UM_LOGIN_RESULT, 0);
  h->Command(kCmdFilterSettings);
  h->app.reporter.ClearPosted();  // the start's login
  return h;
}

}  // namespace

class FilterScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void TheListShowsTheEntriesAndTheMode();
  void WhiteListFilteringNeedsAWhiteListEntry();
  void AnUnchangedModeIsStillPosted();
  void AddingChecksTheAddressAndTellsAnExistingOne();
  void ModifyingKeepsTheAddressAsTyped();
  void RemovalIsConfirmedAndTold();
};

// Reads the screen as it opens: mode 1 appears as the black-list text, and type 1 of an entry as
// the black-list word in column 1. The menu entries are compared as a list, so their order counts
// as well.
void FilterScreensTest::TheListShowsTheEntriesAndTheMode() {
  auto h = FiltersOpen();
  auto* screen = h->Top<UIFilter>();
  QVERIFY(screen != nullptr);
  QCOMPARE(screen->mode()->currentText(), QString("黑名单过滤"));
  QCOMPARE(screen->list()->topLevelItemCount(), 2);
  QCOMPARE(screen->list()->topLevelItem(0)->text(0), QString("spam@x.cn"));
  QCOMPARE(screen->list()->topLevelItem(0)->text(1), QString("黑名单"));
  QStringList entries;
  for (QAction* action : screen->menu()->actions()) entries << action->text();
  QCOMPARE(entries, (QStringList{"添加", "删除", "修改"}));
  h->Press(kCmdBack);
  QVERIFY(h->window->TopScreen() == nullptr);
}

void FilterScreensTest::WhiteListFilteringNeedsAWhiteListEntry() {
  auto h = FiltersOpen();
  auto* screen = h->Top<UIFilter>();
  // Index -1 clears the combo box, which gives the command a screen with no choice made.
  screen->mode()->setCurrentIndex(-1);
  h->Press(kCmdChangeMode);
  QVERIFY(h->Told("没有进行选择,请您确认."));
  // Index 2 stands for filter type 2, as the posted event shows further down. With two entries of
  // type 1 the guard refuses it, and nothing has been posted by then.
  screen->mode()->setCurrentIndex(2);
  h->Press(kCmdChangeMode);
  QVERIFY(h->Told("目前白名单中没有过滤地址，不能改为白名单过滤。"));
  QCOMPARE(h->app.reporter.Posted().size(), 0u);
  // The entry goes straight into the settings while the screen stays open and the combo box stays
  // at index 2. The second press passes only if the guard reads the settings at that moment and
  // not a copy taken when the screen opened.
  h->Lock()->filters.push_back({"13", 2, "boss@work.cn"});
  h->Press(kCmdChangeMode);
  QCOMPARE(screen->waitDialog().WaitingText(), QString("正在修改过滤类型,请稍候!"));
  const auto posted = h->app.reporter.Posted<EventUpdateSyncConfig>();
  QCOMPARE(posted.size(), 1u);
  QCOMPARE(posted[0]->sync.filterType, 2);
  h->Report(E_FAIL);
  QVERIFY(h->Told("修改失败"));
}

// Pressing the command with the preset mode still sends one event with type 1; the screen does not
// compare old and new.
void FilterScreensTest::AnUnchangedModeIsStillPosted() {
  auto h = FiltersOpen();
  h->Press(kCmdChangeMode);
  const auto posted = h->app.reporter.Posted<EventUpdateSyncConfig>();
  QCOMPARE(posted.size(), 1u);
  QCOMPARE(posted[0]->sync.filterType, 1);
  // One entry is taken out behind the screen's back. The list falls from 2 rows to 1 because the
  // success answer makes the screen read the settings again.
  h->Lock()->filters.pop_back();
  h->Report(S_OK);
  QVERIFY(h->Told("修改成功"));
  QCOMPARE(h->Top<UIFilter>()->list()->topLevelItemCount(), 1);
}

void FilterScreensTest::AddingChecksTheAddressAndTellsAnExistingOne() {
  auto h = FiltersOpen();
  h->Press(kCmdNew);
  auto* step = h->Front<FilterEntryStep>();
  QVERIFY(step != nullptr);
  QVERIFY(step->black()->isChecked());
  // A new entry starts with "@" in the field, so pressing OK at once meets the malformed-address
  // message. An emptied field gets its own message. Both checks come before the post, hence the
  // count of 0.
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("@"));
  step->findChild<QPushButton*>("importContact")->click();
  h->Settle();
  QVERIFY(h->Told("联系人导入将随通讯录功能一同提供，届时可从联系人中选择地址。"));
  h->Press(kCmdOk);
  QVERIFY(h->Told("邮箱地址有误，请您确认"));
  h->Type("address", "");
  h->Press(kCmdOk);
  QVERIFY(h->Told("请输入过滤地址"));
  QCOMPARE(h->app.reporter.Posted().size(), 0u);
  step->white()->setChecked(true);
  h->Type("address", " boss @work.cn");
  h->Press(kCmdOk);
  QCOMPARE(step->waitDialog().WaitingText(), QString("正在添加过滤地址，请稍候!"));
  const auto added = h->app.reporter.Posted<EventCreateFilter>();
  QCOMPARE(added.size(), 1u);
  QCOMPARE(added[0]->filter.address, std::string("boss@work.cn"));
  QCOMPARE(added[0]->filter.type, 2);
  h->Report(E_ENTRY_EXISTS);
  QVERIFY(h->Told("数据已存在，请您确认"));
  // After a failure the step stays in front with what was typed, so OK can be pressed again
  // without filling it in anew.
  h->Press(kCmdOk);
  h->Report(E_SOCKET_CONN);
  QVERIFY(h->Told("添加失败"));
  QVERIFY(h->Front() == step);
  // The settings get the new entry before success is reported, because the list is refilled from
  // them: 2 rows become 3, and the last one shows the white-list word for type 2.
  h->Lock()->filters.push_back({"13", 2, "boss@work.cn"});
  h->Press(kCmdOk);
  h->Report(S_OK);
  QVERIFY(h->Told("添加成功"));
  QVERIFY(h->Front() == h->Top<UIFilter>());
  QCOMPARE(h->Top<UIFilter>()->list()->topLevelItemCount(), 3);
  QCOMPARE(h->Top<UIFilter>()->list()->topLevelItem(2)->text(1), QString("白名单"));
}

// Modifying treats the field differently from adding: an empty address gets the malformed-address
// message, and spaces are left in, so "ads @y.cn" is posted unchanged.
void FilterScreensTest::ModifyingKeepsTheAddressAsTyped() {
  auto h = FiltersOpen();
  h->Press(kCmdModify);
  QVERIFY(h->Told("没有进行选择,请您确认."));
  QTreeWidget* list = h->Top<UIFilter>()->list();
  list->setCurrentItem(list->topLevelItem(1));
  h->Press(kCmdModify);
  auto* step = h->Front<FilterEntryStep>();
  QCOMPARE(step->findChild<QLineEdit*>("address")->text(), QString("ads@y.cn"));
  h->Type("address", "");
  h->Press(kCmdOk);
  QVERIFY(h->Told("邮箱地址有误，请您确认"));
  h->Type("address", "ads @y.cn");
  h->Press(kCmdOk);
  QCOMPARE(step->waitDialog().WaitingText(), QString("正在更改过滤地址，请稍候!"));
  const auto updated = h->app.reporter.Posted<EventUpdateFilter>();
  QCOMPARE(updated.size(), 1u);
  QCOMPARE(updated[0]->filter.identity, std::string("12"));
  QCOMPARE(updated[0]->filter.address, std::string("ads @y.cn"));
  h->Report(S_OK);
  QVERIFY(h->Told("修改成功"));
  QVERIFY(h->Front() == h->Top<UIFilter>());
  h->Press(kCmdModify);
  h->Press(kCmdCancel);
  QVERIFY(h->Front() == h->Top<UIFilter>());
  // Cancel posts nothing, so the update sent earlier is still the one event recorded.
  QCOMPARE(h->app.reporter.Posted().size(), 1u);
}

// Removal needs a selected row, then a confirmation, and posts the identity of that row, "11" for
// row 0.
void FilterScreensTest::RemovalIsConfirmedAndTold() {
  auto h = FiltersOpen();
  h->Press(kCmdRemove);
  QVERIFY(h->Told("没有进行选择,请您确认."));
  QTreeWidget* list = h->Top<UIFilter>()->list();
  list->setCurrentItem(list->topLevelItem(0));
  h->Press(kCmdRemove);
  QCOMPARE(h->BoxText(), QString("您确认要删除这个邮箱吗?"));
  h->Answer(true);
  QCOMPARE(h->Top<UIFilter>()->waitDialog().WaitingText(), QString("正在删除过滤地址，请稍候!"));
  const auto removed = h->app.reporter.Posted<EventDeleteFilter>();
  QCOMPARE(removed.size(), 1u);
  QCOMPARE(removed[0]->identity, std::string("11"));
  h->Report(E_FAIL);
  QVERIFY(h->Told("删除失败"));
  // The failed removal left the row selected, so the command can be repeated without choosing
  // again.
  h->Press(kCmdRemove);
  h->Answer(true);
  h->Lock()->filters.erase(h->Lock()->filters.begin());
  h->Report(S_OK);
  QVERIFY(h->Told("删除成功"));
  QCOMPARE(list->topLevelItemCount(), 1);
}

ORV_UI_SUITE(FilterScreensTest);

}  // namespace orv::test

#include "FilterScreensTest.moc"
