#include "ui/FilterEntryStep.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

#include "ui/CredentialForm.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {

namespace {
constexpr int kAddressLimit = 40;
}  // namespace

FilterEntryStep::FilterEntryStep(const ScreenContext& context, UIFilter& owner,
                                 const SenderFilter* entry)
    : Screen(context, kCmdOk, kCmdCancel),
      owner_(&owner),
      entry_(entry != nullptr ? std::optional<SenderFilter>(*entry) : std::nullopt),
      black_(new QRadioButton(Text(IDS_FILTER_BLACK), &body())),
      white_(new QRadioButton(Text(IDS_FILTER_WHITE), &body())),
      address_(new QLineEdit(&body())) {
  AddHeading(&body(), Text(IDS_FILTER_ENTRY_HEADING));
  black_->setObjectName("black");
  black_->setGeometry(24, 44, 90, kFormRowHeight);
  white_->setObjectName("white");
  white_->setGeometry(124, 44, 90, kFormRowHeight);
  auto* group = new QButtonGroup(this);
  group->addButton(black_);
  group->addButton(white_);
  auto* label = new QLabel(Text(IDS_FILTER_ADDRESS_LABEL), &body());
  label->setGeometry(8, 80, 224, kFormRowHeight);
  address_->setObjectName("address");
  address_->setGeometry(8, 108, 224, kFormRowHeight);
  address_->setMaxLength(kAddressLimit);
  auto* import = new QPushButton(Text(IDS_KEY_IMPORT_CONTACT), &body());
  import->setObjectName("importContact");
  import->setGeometry(8, 144, 100, kFormRowHeight);
  // The contacts store is not here yet: the import says when it comes.
  QObject::connect(import, &QPushButton::clicked, this,
                   [this] { Notice(this, Text(IDS_CONTACTS_TO_COME)); });
  const bool white = entry_ && entry_->type == kWhiteList;
  (white ? white_ : black_)->setChecked(true);
  address_->setText(entry_ ? QString::fromUtf8(entry_->address) : QString("@"));
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void FilterEntryStep::OnCommand(int command) {
  if (command == kCmdOk) {
    Submit();
  } else if (command == kCmdCancel) {
    Return();
  }
}

void FilterEntryStep::Submit() {
  const std::int32_t type = white_->isChecked() ? kWhiteList : kBlackList;
  FilterStep step = entry_ ? ModifyFilter(*entry_, type, Utf8(address_), window())
                           : AddFilter(type, Utf8(address_), window());
  if (step.event == nullptr) {
    UIFilter::Tell(this, step.message);
    return;
  }
  PostWaiting(std::move(step.event), Text(entry_ ? IDS_WAIT_MODIFY_FILTER : IDS_WAIT_ADD_FILTER));
}

void FilterEntryStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  const FilterMessage told =
      FilterResultMessage(entry_ ? FilterOperation::kChange : FilterOperation::kAdd, code);
  if (code != S_OK) {
    UIFilter::Tell(this, told);
    return;
  }
  Return();
  if (owner_) UIFilter::Tell(owner_, told);
}

void FilterEntryStep::Return() {
  CloseScreen();
  if (owner_) owner_->Refresh();
}

}  // namespace orv
