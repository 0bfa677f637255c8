#include "ui/CredentialForm.h"

#include <QButtonGroup>
#include <QLabel>

#include "ui/FormRows.h"

namespace orv {

namespace {

constexpr int kFieldX = 84;
constexpr int kFieldWidth = 146;
constexpr int kRowStep = 32;

QLineEdit* AddField(QWidget* body, StringId label, int y, bool secret, const char* name) {
  return AddTextField(body, Text(label), y, name, kCredentialFieldLimit, secret);
}

}  // namespace

CredentialForm CredentialForm::Build(QWidget* body, StringId heading, bool withConfirmation,
                                     bool withAutoLogin) {
  CredentialForm form;
  AddHeading(body, Text(heading));
  int y = 46;
  form.userName = AddField(body, IDS_USER_NAME_LABEL, y, false, "userName");
  form.password = AddField(body, IDS_PASSWORD_LABEL, y += kRowStep, true, "password");
  if (withConfirmation) {
    form.confirmation = AddField(body, IDS_CONFIRMATION_LABEL, y += kRowStep, true, "confirmation");
  }
  if (withAutoLogin) {
    form.autoLogin = new QCheckBox(Text(IDS_AUTO_LOGIN), body);
    form.autoLogin->setObjectName("autoLogin");
    form.autoLogin->setGeometry(kFieldX, y += kRowStep, kFieldWidth, kFormRowHeight);
    form.autoLogin->setChecked(true);
  }
  auto* network = new QLabel(Text(IDS_NETWORK_LABEL), body);
  network->setGeometry(FormColumns().labelX, y += kRowStep, kFieldX - FormColumns().labelX,
                       kFormRowHeight);
  form.cmnet = new QRadioButton(Text(IDS_NETWORK_CMNET), body);
  form.cmnet->setObjectName("cmnet");
  form.cmnet->setGeometry(kFieldX, y, 72, kFormRowHeight);
  form.cmwap = new QRadioButton(Text(IDS_NETWORK_CMWAP), body);
  form.cmwap->setObjectName("cmwap");
  form.cmwap->setGeometry(kFieldX + 74, y, 72, kFormRowHeight);
  auto* group = new QButtonGroup(body);
  group->addButton(form.cmnet);
  group->addButton(form.cmwap);
  form.cmnet->setChecked(true);
  return form;
}

// Any type other than 1 selects cmnet.
void CredentialForm::SetConnectType(int type) { (type == 1 ? cmwap : cmnet)->setChecked(true); }

CredentialFault CredentialForm::Check() const {
  const std::string name = Utf8(userName);
  const std::string secret = Utf8(password);
  // Null means that the form has no second password field. A field left empty is passed on as an
  // empty view instead, and fails the check.
  if (confirmation == nullptr) return CheckCredentials(name, secret, nullptr);
  const std::string repeated = Utf8(confirmation);
  const std::string_view repeatedView = repeated;
  return CheckCredentials(name, secret, &repeatedView);
}

std::string Utf8(const QLineEdit* field) { return field->text().toUtf8().toStdString(); }

StringId FaultMessage(CredentialFault fault) {
  switch (fault) {
    case CredentialFault::kUserNameEmpty:
      return IDS_USER_NAME_EMPTY;
    case CredentialFault::kUserNameFormat:
      return IDS_USER_NAME_FORMAT;
    case CredentialFault::kPasswordEmpty:
      return IDS_PASSWORD_EMPTY;
    case CredentialFault::kPasswordFormat:
      return IDS_PASSWORD_FORMAT;
    case CredentialFault::kConfirmation:
      return IDS_CONFIRMATION_WRONG;
    case CredentialFault::kNone:
      break;
  }
  // kNone ends up here as well, so callers test for it before asking for a message.
  return IDS_USER_NAME_EMPTY;
}

}  // namespace orv
