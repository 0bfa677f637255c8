// The customer service screen: a description of at most 256
// characters, sent with the error report's event; blanks only are refused.
#pragma once

#include <QPlainTextEdit>

#include "ui/Screen.h"

namespace orv {

class UIClientService final : public Screen {
 public:
  // What the description takes: characters typed, bytes sent.
  static constexpr int kCharacterLimit = 256;
  static constexpr std::size_t kByteLimit = 260;

  explicit UIClientService(const ScreenContext& context);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void Submit();
  void KeepWithinLimit();

  QPlainTextEdit* description_;
};

}  // namespace orv
