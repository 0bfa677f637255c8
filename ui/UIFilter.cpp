#include "ui/UIFilter.h"

#include <QHeaderView>
#include <QPushButton>

#include "ui/AccountList.h"
#include "ui/EditingTexts.h"
#include "ui/FilterEntryStep.h"
#include "ui/FormRows.h"
#include "ui/Pictures.h"
#include "ui/Prompts.h"

namespace orv {

namespace {
constexpr FormColumns kModeColumns{8, 72, 94};
constexpr int kShownAddressLimit = 80;
}  // namespace

UIFilter::UIFilter(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdBack),
      mode_(AddChoice(&body(), Text(IDS_FILTER_MODE_LABEL), 40, "filterMode", kModeColumns)),
      list_(new QTreeWidget(&body())),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_FILTER_HEADING));
  mode_->addItems(
      {Text(IDS_FILTER_NONE), Text(IDS_FILTER_BLACK_MODE), Text(IDS_FILTER_WHITE_MODE)});
  auto* change = new QPushButton(Text(IDS_KEY_CHANGE_MODE), &body());
  change->setObjectName("changeMode");
  change->setGeometry(170, 40, 64, kFormRowHeight);
  QObject::connect(change, &QPushButton::clicked, this, [this] { OnCommand(kCmdChangeMode); });
  list_->setObjectName("filters");
  list_->setGeometry(4, 72, 232, 192);
  list_->setRootIsDecorated(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setColumnCount(2);
  list_->setHeaderLabels({Text(IDS_FILTER_COLUMN_ADDRESS), Text(IDS_FILTER_COLUMN_TYPE)});
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, (232 - 4) * 2 / 3);
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_ADD), kCmdNew, run);
  AddCommand(menu_, Text(IDS_KEY_REMOVE), kCmdRemove, run);
  AddCommand(menu_, Text(IDS_KEY_MODIFY), kCmdModify, run);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UIFilter::Initialize() {
  Screen::Initialize();
  Refresh();
}

void UIFilter::Tell(QWidget* over, FilterMessage message) {
  if (message != FilterMessage::kNone) Notice(over, Text(FilterText(message)));
}

void UIFilter::Refresh() {
  std::int32_t mode = kNoFiltering;
  {
    auto s = settings().Lock();
    shown_ = s->filters;
    mode = s->sync.filterType;
  }
  list_->clear();
  for (const SenderFilter& entry : shown_) {
    auto* row = new QTreeWidgetItem(list_);
    const bool black = entry.type == kBlackList;
    row->setIcon(0, pictures::AccountStatus(black ? 3 : 0));
    row->setText(0, QString::fromUtf8(entry.address).left(kShownAddressLimit));
    row->setText(1, Text(black ? IDS_FILTER_BLACK : IDS_FILTER_WHITE));
  }
  mode_->setCurrentIndex(mode >= kNoFiltering && mode <= kWhiteList ? mode : -1);
  raise();
}

void UIFilter::OnCommand(int command) {
  switch (command) {
    case kCmdBack:
    case kCmdCancel:
      CloseScreen();
      break;
    case kCmdNew:
      OpenEntry(nullptr);
      break;
    case kCmdModify:
      if (const SenderFilter* chosen = Chosen()) {
        OpenEntry(chosen);
      } else {
        Tell(this, FilterMessage::kNoSelection);
      }
      break;
    case kCmdRemove:
      AskRemove();
      break;
    case kCmdChangeMode:
      ChangeMode();
      break;
    default:
      break;
  }
}

const SenderFilter* UIFilter::Chosen() const {
  const int row = CurrentRow(list_);
  return row >= 0 && row < static_cast<int>(shown_.size()) ? &shown_[static_cast<std::size_t>(row)]
                                                           : nullptr;
}

void UIFilter::OpenEntry(const SenderFilter* entry) {
  auto* step = new FilterEntryStep(context(), *this, entry);
  step_ = step;
  step->Initialize();
  step->Show(nullptr);
}

void UIFilter::AskRemove() {
  const SenderFilter* chosen = Chosen();
  if (chosen == nullptr) {
    Tell(this, FilterMessage::kNoSelection);
    return;
  }
  Confirm(this, Text(IDS_CONFIRM_REMOVE_FILTER), [this, entry = *chosen](bool ok) {
    if (!ok) return;
    FilterStep step = RemoveFilter(&entry, window());
    operation_ = FilterOperation::kRemove;
    PostWaiting(std::move(step.event), Text(IDS_WAIT_REMOVE_FILTER));
  });
}

void UIFilter::ChangeMode() {
  FilterStep step = ChangeFilterMode(*settings().Lock(), mode_->currentIndex(), window());
  if (step.event == nullptr) {
    Tell(this, step.message);
    return;
  }
  operation_ = FilterOperation::kChange;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_CHANGE_MODE));
}

void UIFilter::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  Tell(this, FilterResultMessage(operation_, code));
  if (code == S_OK) Refresh();
}

void UIFilter::OnClose() {
  if (!step_.isNull()) step_->CloseScreen();
  menu_->hide();
}

}  // namespace orv
