// The list of mailbox accounts as the screens show it: the status icon and
// the name, the address, Default for the default account.
#pragma once

#include <QTreeWidget>
#include <vector>

#include "config/Settings.h"

namespace orv {

// A list with the columns Name (30 % of the width), Address (50 %)
// and Default (the rest).
QTreeWidget* NewAccountList(QWidget* parent, const QRect& geometry);
// The row of the list's current item, or -1 (also for the filter list).
int CurrentRow(QTreeWidget* list);
// Replaces the rows with one per account, in order.
void FillAccountList(QTreeWidget* list, const std::vector<MailAccount>& accounts);

}  // namespace orv
