#include "ui/RssOwnFeedStep.h"

#include "ui/CredentialForm.h"
#include "ui/EditingTexts.h"
#include "ui/FormRows.h"
#include "ui/Prompts.h"

namespace orv {

RssOwnFeedStep::RssOwnFeedStep(const ScreenContext& context, UIRSSSubscribe& owner)
    : Screen(context, kCmdOk, kCmdCancel),
      owner_(&owner),
      name_(AddTextField(&body(), Text(IDS_OWN_FEED_NAME), 44, "name", kNameLimit)),
      address_(AddTextField(&body(), Text(IDS_OWN_FEED_ADDRESS), 80, "address", kAddressLimit)) {
  AddHeading(&body(), Text(IDS_OWN_FEED_HEADING));
  address_->setText("http://");
  softKeys().SetLeft(Text(IDS_KEY_CANCEL), kCmdCancel);
  softKeys().SetRight(Text(IDS_KEY_OK), kCmdOk);
}

void RssOwnFeedStep::OnCommand(int command) {
  if (command == kCmdOk) {
    Submit();
  } else if (command == kCmdCancel) {
    Return();
  }
}

void RssOwnFeedStep::Submit() {
  RssStep step = CreateOwnFeed(Utf8(name_), Utf8(address_), window());
  if (step.event == nullptr) {
    Notice(this, Text(RssText(step.message)));
    return;
  }
  PostWaiting(std::move(step.event), Text(IDS_WAIT_SUBSCRIBE_RSS));
}

void RssOwnFeedStep::OnRequestDone(Result code, MessageParam) {
  waitDialog().Close();
  const RssMessage told = RssResultMessage(RssOperation::kAddOwnFeed, code);
  if (code != S_OK) {
    Notice(this, Text(RssText(told)));
    return;
  }
  Return();
  if (owner_) Notice(owner_, Text(RssText(told)));
}

void RssOwnFeedStep::Return() {
  CloseScreen();
  if (owner_) owner_->Refresh();
}

}  // namespace orv
