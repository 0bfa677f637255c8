// The RSS screen: the catalogue, one category at a time, with subscribe,
// open, download and the own feed; and the my-subscriptions view with its
// update. The own-feed screen nests over it and brings it back to the
// front when it closes.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/RssEditing.h"
#include "ui/Screen.h"

namespace orv {

class UIRSSSubscribe final : public Screen {
 public:
  // What a row's name shows at most.
  static constexpr int kShownNameLimit = 80;

  explicit UIRSSSubscribe(const ScreenContext& context);

  void Initialize() override;
  QTreeWidget* list() { return list_; }
  QMenu* menu() { return menu_; }
  // Whether the rows are drawn with grid lines (a level of categories)
  // rather than with check boxes.
  bool gridLines() const { return gridLines_; }
  bool showsMine() const { return mine_; }
  // The own-feed screen on top, or null.
  Screen* TopStep() { return step_.data(); }
  // Fills the catalogue view of the current category again and brings the
  // screen to the front.
  void Refresh();

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnClose() override;

 private:
  void ShowRows(const std::vector<RssRow>& rows, bool checkBoxes);
  void FillCatalogue(const QString& heading);
  void ShowMine();
  void Open();
  void Back();
  void Subscribe();
  void Update();
  void Download();
  void OpenOwnFeed();
  std::vector<std::string> Ticked() const;
  void Tell(RssMessage message);

  QTreeWidget* list_;
  QMenu* menu_;
  std::string category_;       // empty: the top level
  std::vector<RssRow> shown_;  // the rows as the list shows them
  bool gridLines_ = false;
  bool mine_ = false;
  QPointer<Screen> step_;
  RssOperation operation_ = RssOperation::kDownload;
};

}  // namespace orv
