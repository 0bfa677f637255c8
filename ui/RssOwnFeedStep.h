// The own-feed screen over the RSS screen: a name and an "http://"
// address, sent as a feed of the user's own.
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "ui/UIRSSSubscribe.h"

namespace orv {

class RssOwnFeedStep final : public Screen {
 public:
  // What the fields take, in characters.
  static constexpr int kNameLimit = 40;
  static constexpr int kAddressLimit = 256;

  RssOwnFeedStep(const ScreenContext& context, UIRSSSubscribe& owner);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;

 private:
  void Submit();
  void Return();

  QPointer<UIRSSSubscribe> owner_;
  QLineEdit* name_;
  QLineEdit* address_;
};

}  // namespace orv
