#include "ui/UIAccount.h"

#include "app/SendAccount.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "ui/AccountKindStep.h"
#include "ui/AccountList.h"
#include "ui/EditingTexts.h"
#include "ui/FormRows.h"
#include "ui/ModifyMailboxStep.h"
#include "ui/Prompts.h"
#include "ui/SendAccountChoice.h"

namespace orv {

namespace {
constexpr std::int32_t kPushMode = 1;
}  // namespace

UIAccount::UIAccount(const ScreenContext& context)
    : Screen(context, kCmdOk, kCmdBack, kAccountListWindowClass),
      list_(NewAccountList(&body(), QRect(4, 36, 232, 228))),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_ACCOUNT_LIST_HEADING));
  list_->setObjectName("accounts");
  softKeys().SetLeft(Text(IDS_KEY_BACK), kCmdBack);
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_NEW), kCmdNew, run);
  AddCommand(menu_, Text(IDS_KEY_MODIFY), kCmdModify, run);
  AddCommand(menu_, Text(IDS_KEY_REMOVE), kCmdRemove, run);
  AddCommand(menu_, Text(IDS_KEY_MAKE_DEFAULT), kCmdMakeDefault, run);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

void UIAccount::Initialize() {
  Screen::Initialize();
  draft_ = NewAccountRecord();
  Refresh();
  if (settings().Lock()->system.noopInterval == kPushMode) {
    Post(std::make_unique<EventFetchAccountStatus>());
  }
  if (mainWindow().TakeRegistrationFinished()) StartNew();
}

void UIAccount::OpenStep(Screen* step) {
  steps_.push_back(step);
  step->Initialize();
  step->Show([this, step] {
    std::erase_if(steps_, [step](const QPointer<Screen>& open) {
      return open.isNull() || open.data() == step;
    });
  });
}

void UIAccount::EndEditing() {
  while (!steps_.empty()) {
    QPointer<Screen> step = steps_.back();
    if (step.isNull() || step->IsClosed()) {
      steps_.pop_back();
      continue;
    }
    step->CloseScreen();  // its close callback takes it off the list
  }
  draft_ = NewAccountRecord();
  MessageRegistry::Instance().PostMessage(window(), WM_QUERYENDSESSION, 0, 0);
}

Screen* UIAccount::TopStep() {
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
    if (!it->isNull()) return it->data();
  }
  return nullptr;
}

void UIAccount::ChooseSendAccount(const ScreenContext& context, const OpenScreen& open,
                                  std::function<void(const MailAccount*)> answered) {
  auto shown = std::make_shared<SettingsData>();  // the accounts as they are now
  shown->accounts = context.settings->Lock()->accounts;
  const std::vector<MailAccount>& accounts = shown->accounts;
  const MailAccount* onlyDefault = accounts.size() == 1 ? shown->DefaultAccount() : nullptr;
  if (accounts.empty() || (accounts.size() == 1 && onlyDefault == nullptr)) {
    Notice(context.host, Text(IDS_NO_ACCOUNT), [answered] { answered(nullptr); });
    return;
  }
  if (accounts.size() == 1) {
    if (onlyDefault->status != 0) {
      Notice(context.host, Text(IDS_ACCOUNT_CANNOT_SEND), [answered] { answered(nullptr); });
    } else {
      answered(onlyDefault);
    }
    return;
  }
  // The first answer counts: the choice's own, or the fallback when it
  // closes without one.
  auto once = std::make_shared<std::function<void(const MailAccount*)>>(std::move(answered));
  const auto answer = [once](const MailAccount* account) {
    if (!*once) return;
    auto call = std::move(*once);
    *once = nullptr;
    call(account);
  };
  open(new SendAccountChoice(context, [answer](const MailAccount& chosen) { answer(&chosen); }),
       [answer, shown] { answer(FallbackSendAccount(*shown)); });
}

void UIAccount::Tell(QWidget* over, AccountMessage message) {
  if (message != AccountMessage::kNone) Notice(over, Text(AccountText(message)));
}

bool UIAccount::NothingToPost(QWidget* step, const AccountStep& given) {
  if (given.event != nullptr) return false;
  if (given.message == AccountMessage::kNone) {
    EndEditing();
  } else {
    Tell(step, given.message);
  }
  return true;
}

void UIAccount::StepDone(QWidget* step, AccountOperation operation, Result code) {
  const AccountMessage told = ResultMessage(operation, code);
  if (code != S_OK) {
    Tell(step, told);
    return;
  }
  EndEditing();
  Tell(this, told);
}

void UIAccount::OnCommand(int command) {
  switch (command) {
    case kCmdBack:
    case kCmdCancel:
      CloseScreen();
      break;
    case kCmdNew:
      StartNew();
      break;
    case kCmdModify:
      Modify();
      break;
    case kCmdRemove:
      AskRemove();
      break;
    case kCmdMakeDefault:
      MakeDefault();
      break;
    default:
      break;
  }
}

void UIAccount::OnWindowMessage(std::uint32_t message, MessageParam, MessageParam) {
  if (message == WM_QUERYENDSESSION) Refresh();
}

void UIAccount::OnClose() {
  EndEditing();
  menu_->hide();
}

void UIAccount::Refresh() {
  shown_ = settings().Lock()->accounts;
  FillAccountList(list_, shown_);
  if (TopStep() == nullptr) raise();
}

const MailAccount* UIAccount::Chosen() const {
  const int row = CurrentRow(list_);
  return row >= 0 && row < static_cast<int>(shown_.size()) ? &shown_[static_cast<std::size_t>(row)]
                                                           : nullptr;
}

void UIAccount::StartNew() {
  draft_ = NewAccountRecord();
  OpenStep(new AccountKindStep(context(), *this));
}

void UIAccount::Modify() {
  const MailAccount* chosen = Chosen();
  if (const AccountMessage checked = CheckChangeable(chosen); checked != AccountMessage::kNone) {
    Tell(this, checked);
    return;
  }
  draft_ = *chosen;
  OpenStep(new ModifyMailboxStep(context(), *this));
}

void UIAccount::AskRemove() {
  const MailAccount* chosen = Chosen();
  if (const AccountMessage checked = CheckChangeable(chosen); checked != AccountMessage::kNone) {
    Tell(this, checked);
    return;
  }
  Confirm(this, Text(IDS_CONFIRM_REMOVE_ACCOUNT), [this, account = *chosen](bool ok) {
    if (!ok) return;
    AccountStep step = RemoveAccount(&account, window());
    operation_ = Operation::kRemove;
    PostWaiting(std::move(step.event), Text(IDS_WAIT_REMOVE_ACCOUNT));
  });
}

void UIAccount::MakeDefault() {
  AccountStep step = MakeDefaultAccount(Chosen(), window());
  if (step.event == nullptr) {
    Tell(this, step.message);
    return;
  }
  operation_ = Operation::kMakeDefault;
  PostWaiting(std::move(step.event), Text(IDS_WAIT_MAKE_DEFAULT));
}

void UIAccount::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  const AccountOperation operation =
      operation_ == Operation::kRemove ? AccountOperation::kRemove : AccountOperation::kChange;
  Tell(this, ResultMessage(operation, code));
  if (code == S_OK) Refresh();
}

}  // namespace orv
