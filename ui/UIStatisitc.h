// The statistics screen: data in whole KiB and the mail
// counts (app/Statistics); the menu sets the traffic or the mail counts to
// zero, and the fields follow at once.
#pragma once

#include <QLabel>
#include <QMenu>

#include "ui/Screen.h"

namespace orv {

class UIStatisitc final : public Screen {
 public:
  explicit UIStatisitc(const ScreenContext& context);

  void Initialize() override;
  QMenu* menu() const { return menu_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result, MessageParam) override {}  // it posts no event

 private:
  void Refresh();

  QLabel* total_;
  QLabel* received_;
  QLabel* sent_;
  QLabel* mailsIn_;
  QLabel* mailsOut_;
  QMenu* menu_;
};

}  // namespace orv
