/*
 * Configures a QTreeWidget as a flat, row-selected, single-selection list addressed by row index,
 * with a check box in column 0 of each row. Columns can only be appended, new rows start
 * unchecked, and each row can hold a 64-bit value in column 0's user role. Edits made through
 * these methods set m_filling around the change, so itemChanged from them does not emit
 * checkChanged.
 */
#include "orx/ui/CXListCtrl.h"

#include <QHeaderView>

namespace orx::ui {

CXListCtrl::CXListCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Starts with no columns, so the first InsertColumn call must use 0.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // itemChanged fires for any data change in any column. Only column-0 changes made outside
        // the guarded methods are reported, with the row index and whether it is checked.
        if (m_filling || column != 0) return;
        emit checkChanged(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
}

bool CXListCtrl::InsertColumn(int column, const QString &heading, int width)
{
    // Only appending is accepted. With 2 columns, only column 2 succeeds; any other value returns
    // false and changes nothing.
    if (column != columnCount()) return false;
    setColumnCount(column + 1);
    QTreeWidgetItem *head = headerItem();
    head->setText(column, heading);
    setColumnWidth(column, width);
    return true;
}

int CXListCtrl::InsertItem(int row, const QString &text)
{
    // The row is clamped, so -5 becomes 0 and anything past the end appends. The returned value is
    // the row actually used.
    row = qBound(0, row, topLevelItemCount());
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    m_filling = true;
    item->setText(0, text);
    item->setCheckState(0, Qt::Unchecked);
    insertTopLevelItem(row, item);
    m_filling = false;
    return row;
}

bool CXListCtrl::SetItemText(int row, int column, const QString &text)
{
    QTreeWidgetItem *item = topLevelItem(row);
    // A missing row or a column outside the current count returns false and leaves the item
    // unchanged.
    if (!item || column < 0 || column >= columnCount()) return false;
    m_filling = true;
    item->setText(column, text);
    m_filling = false;
    return true;
}

QString CXListCtrl::GetItemText(int row, int column) const
{
    QTreeWidgetItem *item = topLevelItem(row);
    // An empty string for a missing row.
    return item ? item->text(column) : QString();
}

bool CXListCtrl::SetCheck(int row, bool checked)
{
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item) return false;
    m_filling = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    return true;
}

bool CXListCtrl::GetCheck(int row) const
{
    QTreeWidgetItem *item = topLevelItem(row);
    // False for a missing row.
    return item && item->checkState(0) == Qt::Checked;
}

void CXListCtrl::SetItemData(int row, qint64 data)
{
    // Ignored without effect when the row does not exist.
    if (QTreeWidgetItem *item = topLevelItem(row)) item->setData(0, Qt::UserRole, data);
}

qint64 CXListCtrl::GetItemData(int row) const
{
    QTreeWidgetItem *item = topLevelItem(row);
    // A missing row gives 0, the same as a stored 0.
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

} // namespace orx::ui
