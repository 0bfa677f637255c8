// The sender filter list: the filter mode with Change mode, the addresses
// with their list; Add, Remove and Modify. The add and modify screens nest
// over it and ask it to refresh when they close.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <vector>

#include "app/FilterEditing.h"
#include "ui/Screen.h"
#include "ui/StringTable.h"

namespace orv {

class UIFilter final : public Screen {
 public:
  explicit UIFilter(const ScreenContext& context);

  void Initialize() override;
  QTreeWidget* list() { return list_; }
  QComboBox* mode() { return mode_; }
  QMenu* menu() { return menu_; }
  // Empties the list, fills it from the settings, presets the mode and
  // brings the list to the front.
  void Refresh();
  // The add or modify screen on top, or null.
  Screen* TopStep() { return step_.data(); }
  // Tells a procedure's message in a box over `over`; nothing for none.
  static void Tell(QWidget* over, FilterMessage message);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override;

 private:
  const SenderFilter* Chosen() const;
  void OpenEntry(const SenderFilter* entry);
  void AskRemove();
  void ChangeMode();

  QComboBox* mode_;
  QTreeWidget* list_;
  QMenu* menu_;
  std::vector<SenderFilter> shown_;  // the entries as the list shows them
  QPointer<Screen> step_;
  FilterOperation operation_ = FilterOperation::kRemove;
};

}  // namespace orv
