#include "ui/UIRSSSubscribe.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include "ui/AccountList.h"
#include "ui/EditingTexts.h"
#include "ui/Prompts.h"
#include "ui/RssOwnFeedStep.h"

namespace orv {

namespace {

// The rows of a level of categories are separated by lines.
constexpr char kGridLines[] = "QTreeWidget::item { border-bottom: 1px solid #c8c8c8; }";

QIcon RowIcon(const RssRow& row) {
  QStyle* style = QApplication::style();
  if (row.category) return style->standardIcon(QStyle::SP_DirIcon);
  return style->standardIcon(row.subscribed ? QStyle::SP_DialogApplyButton : QStyle::SP_FileIcon);
}

}  // namespace

UIRSSSubscribe::UIRSSSubscribe(const ScreenContext& context)
    : Screen(context, kCmdOpenRss, kCmdBack),
      list_(new QTreeWidget(&body())),
      menu_(new QMenu(this)) {
  list_->setObjectName("rss");
  list_->setGeometry(4, 4, 232, 260);
  list_->setRootIsDecorated(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setColumnCount(1);
  list_->header()->setStretchLastSection(true);
  QObject::connect(list_, &QTreeWidget::itemClicked, this, [this] { OnCommand(kCmdOpenRss); });
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_OPEN), kCmdOpenRss, run);
  menu_->addSeparator();
  AddCommand(menu_, Text(IDS_KEY_DOWNLOAD_LIST), kCmdDownloadRss, run);
  AddCommand(menu_, Text(IDS_KEY_OWN_FEED), kCmdOwnFeed, run);
  AddCommand(menu_, Text(IDS_KEY_MY_SUBSCRIPTIONS), kCmdMyRss, run);
  menu_->addSeparator();
  AddCommand(menu_, Text(IDS_KEY_RETURN), kCmdBack, run);
}

void UIRSSSubscribe::Initialize() {
  Screen::Initialize();
  FillCatalogue(Text(IDS_RSS_HEADING));
}

void UIRSSSubscribe::Tell(RssMessage message) {
  if (message != RssMessage::kNone) Notice(this, Text(RssText(message)));
}

void UIRSSSubscribe::ShowRows(const std::vector<RssRow>& rows, bool checkBoxes) {
  shown_ = rows;
  gridLines_ = !checkBoxes;
  list_->setStyleSheet(gridLines_ ? kGridLines : "");
  list_->clear();
  for (const RssRow& entry : shown_) {
    auto* row = new QTreeWidgetItem(list_);
    QString text = QString::fromUtf8(entry.name).left(kShownNameLimit);
    if (entry.children > 0) text += Text(IDS_RSS_COUNT).arg(entry.children);
    row->setText(0, text);
    row->setIcon(0, RowIcon(entry));
    if (checkBoxes) row->setCheckState(0, entry.subscribed ? Qt::Checked : Qt::Unchecked);
  }
}

void UIRSSSubscribe::FillCatalogue(const QString& heading) {
  std::vector<RssRow> rows;
  {
    auto s = settings().Lock();
    rows = RssChildren(*s->catalogue, category_);
  }
  mine_ = false;
  list_->setHeaderLabels({heading});
  ShowRows(rows, rows.empty() || !rows.front().category);
  softKeys().SetLeft(Text(IDS_KEY_SUBSCRIBE), kCmdSubscribeRss);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UIRSSSubscribe::Refresh() {
  FillCatalogue(Text(IDS_RSS_HEADING));
  raise();
}

void UIRSSSubscribe::ShowMine() {
  std::vector<RssRow> rows;
  {
    auto s = settings().Lock();
    rows = SubscribedRss(*s->catalogue);
  }
  if (rows.empty()) {
    Tell(RssMessage::kNothingSubscribed);
    return;
  }
  mine_ = true;
  list_->setHeaderLabels({Text(IDS_RSS_MINE_HEADING)});
  for (RssRow& row : rows) row.subscribed = true;
  ShowRows(rows, true);
  softKeys().SetLeft(Text(IDS_KEY_UPDATE_SUBSCRIPTIONS), kCmdUpdateRss);
  softKeys().SetRight(Text(IDS_KEY_BACK), kCmdBack);
}

void UIRSSSubscribe::OnCommand(int command) {
  switch (command) {
    case kCmdOpenRss:
      Open();
      break;
    case kCmdBack:
    case kCmdCancel:
      Back();
      break;
    case kCmdSubscribeRss:
      Subscribe();
      break;
    case kCmdMyRss:
      ShowMine();
      break;
    case kCmdUpdateRss:
      Update();
      break;
    case kCmdDownloadRss:
      Download();
      break;
    case kCmdOwnFeed:
      OpenOwnFeed();
      break;
    default:
      break;
  }
}

void UIRSSSubscribe::Open() {
  const int index = CurrentRow(list_);
  if (index < 0 || index >= static_cast<int>(shown_.size())) {
    Tell(RssMessage::kNoSelection);
    return;
  }
  const RssRow row = shown_[static_cast<std::size_t>(index)];
  if (!RssOpens(*settings().Lock()->catalogue, row.identity)) return;
  category_ = row.identity;
  FillCatalogue(QString::fromUtf8(row.name));
}

void UIRSSSubscribe::Back() {
  if (category_.empty()) {
    CloseScreen();
    return;
  }
  category_ = RssParent(*settings().Lock()->catalogue, category_);
  FillCatalogue(Text(IDS_RSS_HEADING));
}

std::vector<std::string> UIRSSSubscribe::Ticked() const {
  std::vector<std::string> ticked;
  for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(shown_.size()); ++i) {
    if (list_->topLevelItem(i)->checkState(0) == Qt::Checked) {
      ticked.push_back(shown_[static_cast<std::size_t>(i)].identity);
    }
  }
  return ticked;
}

void UIRSSSubscribe::Subscribe() {
  RssStep step = SubscribeRss(*settings().Lock()->catalogue, Ticked(), window());
  if (step.event == nullptr) {
    Tell(step.message);
    return;
  }
  operation_ = RssOperation::kSubscribe;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_SUBSCRIBE_RSS));
}

void UIRSSSubscribe::Update() {
  RssStep step = UpdateRss(Ticked(), window());
  operation_ = RssOperation::kUpdate;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_UPDATE_RSS));
}

void UIRSSSubscribe::Download() {
  RssStep step = DownloadRss(window());
  operation_ = RssOperation::kDownload;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_DOWNLOAD_RSS));
}

void UIRSSSubscribe::OpenOwnFeed() {
  auto* step = new RssOwnFeedStep(context(), *this);
  step_ = step;
  step->Initialize();
  step->Show(nullptr);
}

void UIRSSSubscribe::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  const RssMessage told = RssResultMessage(operation_, code);
  if (operation_ != RssOperation::kDownload) {
    if (code != S_OK) {
      Tell(told);
      return;
    }
    Notice(this, Text(RssText(told)), [self = QPointer<UIRSSSubscribe>(this)] {
      if (self) self->CloseScreen();
    });
    return;
  }
  Tell(told);
  if (code != S_OK) return;
  // The category shown may have left the new catalogue.
  if (RssChildren(*settings().Lock()->catalogue, category_).empty()) category_.clear();
  Refresh();
}

void UIRSSSubscribe::OnClose() {
  if (!step_.isNull()) step_->CloseScreen();
  menu_->hide();
}

}  // namespace orv
