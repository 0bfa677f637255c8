// The personal-information screen: for contacts, the calendar and tasks
// the direction of their synchronisation and the rule for items changed on
// both sides, and from its menu a synchronisation of one kind or of all
// three, whose counts are told in one box. What the choices and the
// synchronisation do is app/PimSync.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <array>

#include "app/PimSync.h"
#include "ui/Screen.h"

namespace orv {

class UIPIM final : public Screen {
 public:
  explicit UIPIM(const ScreenContext& context);

  void Initialize() override;
  QMenu* menu() const { return menu_; }

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  PimChoices Chosen() const;
  void SyncOne(PimKind kind, const PimChoices& choices);
  void SyncAll(const PimChoices& choices);
  void TellCounts();

  // Each kind's direction and conflict rule, by PimKind.
  std::array<QComboBox*, 3> directions_{};
  std::array<QComboBox*, 3> rules_{};
  QMenu* menu_;
};

}  // namespace orv
