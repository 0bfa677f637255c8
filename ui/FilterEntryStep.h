// The add and modify screens of a sender filter entry: black or white list,
// the address, and the contact import.
#pragma once

#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "ui/UIFilter.h"

namespace orv {

class FilterEntryStep final : public Screen {
 public:
  // `entry` null: a new entry; otherwise the entry to modify (copied).
  FilterEntryStep(const ScreenContext& context, UIFilter& owner, const SenderFilter* entry);
  QRadioButton* black() { return black_; }
  QRadioButton* white() { return white_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void Submit();
  void Return();

  QPointer<UIFilter> owner_;
  const std::optional<SenderFilter> entry_;
  QRadioButton* black_;
  QRadioButton* white_;
  QLineEdit* address_;
};

}  // namespace orv
