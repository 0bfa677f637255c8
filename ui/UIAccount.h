// The mailbox account list: the accounts with their status icons, New,
// Modify, Remove and Make default. It owns the record being edited and the
// editing steps that nest over it (kind, public or custom, server
// settings; or modify and its server settings). While it is open its
// window is published under the account list's class, so that an account
// download can ask it to refresh (WM_QUERYENDSESSION). It also asks which
// account sends a mail.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "app/AccountEditing.h"
#include "ui/Screen.h"
#include "ui/StringTable.h"

namespace orv {

class UIAccount final : public Screen {
 public:
  explicit UIAccount(const ScreenContext& context);

  // In push mode the accounts' statuses are downloaded; after a
  // registration the list starts a new mailbox by itself, once.
  void Initialize() override;
  QTreeWidget* list() { return list_; }
  QMenu* menu() { return menu_; }

  // The record being edited, from New or Modify until the steps close.
  MailAccount& draft() { return draft_; }
  // Opens `step` over the list and the steps open so far.
  void OpenStep(Screen* step);
  // The editing is over, done or cancelled: every step closes, the record
  // is discarded and the list is refreshed.
  void EndEditing();
  // The step on top, or null.
  Screen* TopStep();
  // Which account sends a mail, as the send operation asks: without an
  // account, or with one that may not send, a box says so; with exactly
  // one that may, it is taken; with more, the choice screen opens through
  // `open` (closed from outside, it falls back on the default account).
  // `answered` runs once, with the account or null.
  using OpenScreen = std::function<void(Screen* screen, std::function<void()> closed)>;
  static void ChooseSendAccount(const ScreenContext& context, const OpenScreen& open,
                                std::function<void(const MailAccount*)> answered);
  // Tells a procedure's message in a box over `over`; nothing for none.
  static void Tell(QWidget* over, AccountMessage message);
  // A step's procedure gave no event: its message is told over `step`; a
  // step without a message (nothing changed) ends the editing as Cancel.
  // False when there is an event to post.
  bool NothingToPost(QWidget* step, const AccountStep& given);
  // A step's event reported `code`: a failure is told over the step, which
  // stays; a success ends the editing and is told over the list.
  void StepDone(QWidget* step, AccountOperation operation, Result code);

 protected:
  void OnCommand(int command) override;
  void OnRequestDone(Result code, MessageParam lParam) override;
  void OnWindowMessage(std::uint32_t message, MessageParam, MessageParam) override;
  void OnClose() override;

 private:
  enum class Operation { kRemove, kMakeDefault };

  void Refresh();
  const MailAccount* Chosen() const;
  void StartNew();
  void Modify();
  void AskRemove();
  void MakeDefault();

  QTreeWidget* list_;
  QMenu* menu_;
  std::vector<MailAccount> shown_;  // the accounts as the list shows them
  MailAccount draft_;
  std::vector<QPointer<Screen>> steps_;
  Operation operation_ = Operation::kRemove;
};

}  // namespace orv
