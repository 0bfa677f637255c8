// The fields that the registration and login screens share: the heading,
// user name, password(s), the auto-login box and the network choice.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <string>

#include "base/CredentialRules.h"
#include "ui/StringTable.h"

namespace orv {

struct CredentialForm {
  QLineEdit* userName = nullptr;
  QLineEdit* password = nullptr;
  QLineEdit* confirmation = nullptr;  // registration only
  QCheckBox* autoLogin = nullptr;     // login only
  QRadioButton* cmnet = nullptr;
  QRadioButton* cmwap = nullptr;

  // Lays the form out in `body`, each text field limited to 16 characters.
  static CredentialForm Build(QWidget* body, StringId heading, bool withConfirmation,
                              bool withAutoLogin);
  // The connect type chosen: 0 CMNET, 1 CMWAP.
  int ConnectType() const { return cmwap->isChecked() ? 1 : 0; }
  void SetConnectType(int type);
  // The first failing input rule, in the screens' order.
  CredentialFault Check() const;
};

// The UTF-8 form of a field's text.
std::string Utf8(const QLineEdit* field);
// The message of a failed input rule.
StringId FaultMessage(CredentialFault fault);

}  // namespace orv
