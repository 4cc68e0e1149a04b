// Check-box list: a report list whose first column holds a check box per row,
// with full-row selection and column headers of given widths (the alarm-type
// dialog's list).
#ifndef ORX_UI_CXLISTCTRL_H
#define ORX_UI_CXLISTCTRL_H

#include <QTreeWidget>

namespace orx::ui {

class CXListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CXListCtrl(QWidget *parent = nullptr);

    // Columns are appended in order; `column` must be the next index.
    bool InsertColumn(int column, const QString &heading, int width);
    // Inserts a row at `row` (clamped to the end) with the first column's text;
    // returns its index. The row starts unchecked.
    int InsertItem(int row, const QString &text);
    bool SetItemText(int row, int column, const QString &text);
    QString GetItemText(int row, int column) const;
    bool SetCheck(int row, bool checked);
    bool GetCheck(int row) const;
    void SetItemData(int row, qint64 data);
    qint64 GetItemData(int row) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems() { clear(); }

signals:
    void checkChanged(int row, bool checked);

private:
    bool m_filling = false;
};

} // namespace orx::ui

#endif
