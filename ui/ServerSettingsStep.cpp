#include "ui/ServerSettingsStep.h"

#include "ui/CredentialForm.h"
#include "ui/FormRows.h"

namespace orv {

namespace {

constexpr FormColumns kPortColumns{8, 84, 60};

QCheckBox* AddSsl(QWidget* body, int y, const char* name) {
  auto* box = new QCheckBox("SSL", body);
  box->setObjectName(name);
  box->setGeometry(154, y, 76, kFormRowHeight);
  return box;
}

}  // namespace

ServerSettingsStep::ServerSettingsStep(const ScreenContext& context, UIAccount& owner, Mode mode)
    : Screen(context, mode == Mode::kNew ? kCmdFinish : kCmdOk, kCmdCancel),
      owner_(&owner),
      mode_(mode),
      type_(AddChoice(&body(), Text(IDS_FIELD_SERVER_TYPE), 42, "serverType")),
      receiveServer_(AddTextField(&body(), Text(IDS_FIELD_RECEIVE_SERVER), 74, "receiveServer",
                                  kAccountFieldLimit)),
      receivePort_(AddTextField(&body(), Text(IDS_FIELD_RECEIVE_PORT), 106, "receivePort",
                                kPortFieldLimit, false, kPortColumns)),
      receiveSsl_(AddSsl(&body(), 106, "receiveSsl")),
      sendServer_(AddTextField(&body(), Text(IDS_FIELD_SEND_SERVER), 138, "sendServer",
                               kAccountFieldLimit)),
      sendPort_(AddTextField(&body(), Text(IDS_FIELD_SEND_PORT), 170, "sendPort", kPortFieldLimit,
                             false, kPortColumns)),
      sendSsl_(AddSsl(&body(), 170, "sendSsl")),
      menu_(new QMenu(this)) {
  AddHeading(&body(), Text(IDS_SERVER_HEADING));
  type_->addItems({"POP3", "IMAP"});
  const ServerInput shown = ServerInputOf(owner.draft());
  type_->setCurrentIndex(shown.type == 1 || shown.type == 2 ? shown.type - 1 : -1);
  type_->setEnabled(mode == Mode::kNew);
  receiveServer_->setText(QString::fromUtf8(shown.receiveServer));
  receivePort_->setText(QString::fromUtf8(shown.receivePort));
  receiveSsl_->setChecked(shown.receiveSsl);
  sendServer_->setText(QString::fromUtf8(shown.sendServer));
  sendPort_->setText(QString::fromUtf8(shown.sendPort));
  sendSsl_->setChecked(shown.sendSsl);
  if (mode == Mode::kNew) {
    softKeys().SetLeft(Text(IDS_KEY_FINISH), kCmdFinish);
  } else {
    softKeys().SetLeft(Text(IDS_KEY_OK), kCmdOk);
  }
  const auto run = [this](int command) { OnCommand(command); };
  AddCommand(menu_, Text(IDS_KEY_CANCEL), kCmdCancel, run);
  AddCommand(menu_, Text(IDS_KEY_PREVIOUS), kCmdPrevious, run);
  softKeys().SetRightMenu(Text(IDS_KEY_MENU), menu_);
}

ServerInput ServerSettingsStep::Typed() const {
  const int index = type_->currentIndex();
  return ServerInput{index < 0 ? 0 : index + 1, Utf8(receiveServer_), Utf8(receivePort_),
                     receiveSsl_->isChecked(),  Utf8(sendServer_),    Utf8(sendPort_),
                     sendSsl_->isChecked()};
}

void ServerSettingsStep::OnCommand(int command) {
  if (!owner_) return;
  if (command == kCmdFinish || command == kCmdOk) {
    Submit();
  } else if (command == kCmdPrevious) {
    KeepServerSettings(Typed(), owner_->draft());
    CloseScreen();
  } else if (command == kCmdCancel) {
    owner_->EndEditing();
  }
}

void ServerSettingsStep::Submit() {
  MailAccount& record = owner_->draft();
  if (const AccountMessage read = ReadServerSettings(Typed(), record);
      read != AccountMessage::kNone) {
    UIAccount::Tell(this, read);
    return;
  }
  AccountStep step = mode_ == Mode::kNew
                         ? CreateAccount(*settings().Lock(), record, kCustomMailbox, window())
                         : ModifyAccount(*settings().Lock(), record, window());
  if (owner_->NothingToPost(this, step)) return;
  PostWaiting(std::move(step.event),
              Text(mode_ == Mode::kNew ? IDS_WAIT_SUBMIT : IDS_WAIT_MODIFY_ACCOUNT));
}

void ServerSettingsStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  if (!owner_) return;
  owner_->StepDone(
      this,
      mode_ == Mode::kNew ? AccountOperation::kCreateFromServerStep : AccountOperation::kChange,
      code);
}

}  // namespace orv
