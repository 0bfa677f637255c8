#include "ui/AccountList.h"

#include <QHeaderView>

#include "ui/Pictures.h"
#include "ui/StringTable.h"

namespace orv {

namespace {

// Room the list's cell leaves around its text.
constexpr int kCellPadding = 12;

// An address too wide for its column is shown on two lines, broken before
// the "@", rather than cut off.
QString Shown(const QTreeWidget* list, const QString& address) {
  const int room = list->columnWidth(1) - kCellPadding;
  const int at = address.indexOf('@');
  if (list->fontMetrics().horizontalAdvance(address) <= room || at <= 0) return address;
  return address.left(at) + QChar(QChar::LineSeparator) + address.mid(at);
}

}  // namespace

QTreeWidget* NewAccountList(QWidget* parent, const QRect& geometry) {
  auto* list = new QTreeWidget(parent);
  list->setGeometry(geometry);
  list->setRootIsDecorated(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setColumnCount(3);
  list->setHeaderLabels(
      {Text(IDS_COLUMN_NAME), Text(IDS_COLUMN_ADDRESS), Text(IDS_COLUMN_DEFAULT)});
  // For a width of 224 this leaves 220, so the columns get 66 and 110 and the last one stretches
  // over the rest.
  const int width = geometry.width() - 4;
  list->header()->setStretchLastSection(true);
  list->setColumnWidth(0, width * 30 / 100);
  list->setColumnWidth(1, width * 50 / 100);
  return list;
}

int CurrentRow(QTreeWidget* list) {
  QTreeWidgetItem* item = list->currentItem();
  return item != nullptr ? list->indexOfTopLevelItem(item) : -1;
}

void FillAccountList(QTreeWidget* list, const std::vector<MailAccount>& accounts) {
  list->clear();
  for (const MailAccount& account : accounts) {
    auto* row = new QTreeWidgetItem(list);
    row->setIcon(0, pictures::AccountStatus(account.status));
    row->setText(0, QString::fromUtf8(account.name));
    const QString address = QString::fromUtf8(account.address);
    row->setText(1, Shown(list, address));
    row->setToolTip(1, address);
    if (account.isDefault) row->setText(2, Text(IDS_COLUMN_DEFAULT));
  }
}

}  // namespace orv
