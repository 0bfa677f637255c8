// The engine's upgrade questions. The engine thread waits for the answer;
// the answer flag it points to is written only while it still waits, and
// only an explicit answer is written (1 yes, 0 no).
#include "config/SettingsChange.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"
#include "ui/StringTable.h"

namespace orv {

namespace {

void Answer(const std::shared_ptr<SentMessage>& reply, std::uint8_t* flag, bool yes) {
  reply->Complete(0, [flag, yes] { *flag = yes ? 1 : 0; });
}

}  // namespace

void OrvantideUI::NewVersion(MessageParam answer, std::shared_ptr<SentMessage> reply) {
  if (!reply) return;  // a question must be sent, not posted
  const bool asked = operation_ == Operation::kVersionCheck;
  if (asked) {
    wait_->Close();
    operation_ = Operation::kNone;
    pending_ = nullptr;
  }
  if (answer == 0) {
    // No new version: told only when the user asked from the menu.
    reply->Complete(0);
    if (asked) Notice(this, Text(IDS_NO_NEW_VERSION));
    return;
  }
  auto* flag = reinterpret_cast<std::uint8_t*>(answer);
  Confirm(this, Text(IDS_NEW_VERSION), [reply, flag](bool ok) { Answer(reply, flag, ok); });
}

void OrvantideUI::ForcedUpgrade(MessageParam answer, std::shared_ptr<SentMessage> reply) {
  if (!reply || answer == 0) {
    if (reply) reply->Complete(0);
    return;
  }
  if (operation_ == Operation::kVersionCheck) {
    wait_->Close();
    operation_ = Operation::kNone;
    pending_ = nullptr;
  }
  auto* flag = reinterpret_cast<std::uint8_t*>(answer);
  Confirm(this, Text(IDS_FORCED_UPGRADE), [this, reply, flag](bool ok) {
    if (ok) {
      Answer(reply, flag, true);
      return;
    }
    // The program ends either way; a failed save is logged.
    static_cast<void>(ChangeSettings(settings_, programDirectory_, [](SettingsEdit& s) {
      s->forcedUpgradePending = true;
      s.Save({SettingsFile::kLocal});
    }));
    Answer(reply, flag, false);
    Exit();
  });
}

}  // namespace orv
