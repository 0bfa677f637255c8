// The server settings of a custom mailbox: type (POP3 or IMAP), receive and
// send server, their ports and SSL. For a new mailbox Finish submits it;
// for a modified one (the type shown, not changeable) OK submits the
// change.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "ui/UIAccount.h"

namespace orv {

class ServerSettingsStep final : public Screen {
 public:
  enum class Mode { kNew, kModify };

  ServerSettingsStep(const ScreenContext& context, UIAccount& owner, Mode mode);
  QComboBox* type() { return type_; }
  QCheckBox* receiveSsl() { return receiveSsl_; }
  QCheckBox* sendSsl() { return sendSsl_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override { menu_->hide(); }

 private:
  ServerInput Typed() const;
  void Submit();

  QPointer<UIAccount> owner_;
  const Mode mode_;
  QComboBox* type_;
  QLineEdit* receiveServer_;
  QLineEdit* receivePort_;
  QCheckBox* receiveSsl_;
  QLineEdit* sendServer_;
  QLineEdit* sendPort_;
  QCheckBox* sendSsl_;
  QMenu* menu_;
};

}  // namespace orv
