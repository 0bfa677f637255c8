#include "ui/UIStatisitc.h"

#include "app/Statistics.h"
#include "ui/Commands.h"
#include "ui/FormRows.h"

namespace orv {
namespace {

constexpr int kValueX = 120;

}  // namespace

UIStatisitc::UIStatisitc(const ScreenContext& context)
    : Screen(context, kCmdBack, kCmdBack), menu_(new QMenu(this)) {
  QWidget* body = &this->body();
  form::AddHeading(body, IDS_STATS_HEADING);
  int y = form::kFirstRow;
  const auto addRow = [&](StringId label, const char* name) {
    form::AddLabel(body, label, form::kLabelX, y, kValueX - form::kLabelX);
    auto* value = new QLabel(body);
    value->setObjectName(name);
    value->setGeometry(kValueX, y, 112, form::kRowHeight);
    y += form::kRowStep;
    return value;
  };
  total_ = addRow(IDS_STATS_TOTAL, "total");
  received_ = addRow(IDS_STATS_RECEIVED, "received");
  sent_ = addRow(IDS_STATS_SENT, "sent");
  mailsIn_ = addRow(IDS_STATS_MAILS_IN, "mailsIn");
  mailsOut_ = addRow(IDS_STATS_MAILS_OUT, "mailsOut");
  menu_->addAction(Text(IDS_STATS_CLEAR_TRAFFIC), this, [this] { PressCommand(kCmdClearTraffic); });
  menu_->addAction(Text(IDS_STATS_CLEAR_MAIL), this, [this] { PressCommand(kCmdClearMail); });
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UIStatisitc::Initialize() {
  Screen::Initialize();
  Refresh();
}

void UIStatisitc::Refresh() {
  const StatisticsView view = ReadStatistics(settings());
  const auto kib = [](std::uint64_t value) {
    return Text(IDS_STATS_KIB).arg(static_cast<qulonglong>(value));
  };
  total_->setText(kib(view.totalKib));
  received_->setText(kib(view.receivedKib));
  sent_->setText(kib(view.sentKib));
  mailsIn_->setText(QString::number(view.mailsReceived));
  mailsOut_->setText(QString::number(view.mailsSent));
}

void UIStatisitc::OnCommand(int command) {
  const std::string& dir = context().programDirectory;
  if (command == kCmdBack) {
    CloseScreen();
    return;
  }
  // A file that cannot be written is logged by its save; the counters are
  // zero all the same.
  if (command == kCmdClearTraffic) static_cast<void>(ClearTraffic(settings(), dir));
  if (command == kCmdClearMail) static_cast<void>(ClearMailCounts(settings(), dir));
  Refresh();
}

}  // namespace orv
