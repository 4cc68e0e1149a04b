/*
 * Runs a modal dialog that edits a set of alarm types through a two-column checkable list, with
 * one row per type number, a select-all box and OK and Cancel buttons. EditAlarmTypes works on a
 * copy of the controller's filter types. The dialog holds a reference to that copy, accept writes
 * the check marks into it, and the controller receives the copy only when exec returns Accepted.
 * With Cancel the controller keeps its types unchanged.
 */
#include "FileAlarmTypeSet.h"

#include "FileListController.h"
#include "FileListTexts.h"

#include "orx/common/TextIds.h"
#include "orx/ui/CXListCtrl.h"
#include "orx/ui/ControlId.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orx::player {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

} // namespace

CFileAlarmTypeSet::CFileAlarmTypeSet(AlarmTypeSet &types, const orx::CLanguageX *language, QWidget *parent)
    : QDialog(parent), m_types(types)
{
    namespace t = orx::text;
    setObjectName(QStringLiteral("CFileAlarmTypeSet"));
    setWindowTitle(qs(PackText(language, t::kAlarmDialogTitle, "Alarm types")));

    m_list = new orx::ui::CXListCtrl(this);
    m_list->setObjectName(QStringLiteral("alarmTypeList"));
    m_list->InsertColumn(0, qs(PackText(language, t::kAlarmListEnabledColumn, "Select")), kEnabledColumnWidth);
    m_list->InsertColumn(1, qs(PackText(language, t::kAlarmListNameColumn, "Alarm type")), kNameColumnWidth);
    // Column 0 has no text, so its check mark carries the state. The item data stores the type
    // number, and the tooltip adds that number minus kAlarmTypeBase.
    for (int number : types.Numbers()) {
        const int row = m_list->InsertItem(m_list->GetItemCount(), QString());
        const QString name = qs(TypeText(language, number));
        m_list->SetItemText(row, 1, name);
        m_list->SetCheck(row, types.IsEnabled(number));
        m_list->SetItemData(row, number);
        m_list->topLevelItem(row)->setToolTip(1, name + QStringLiteral(" (%1)").arg(number - t::kAlarmTypeBase));
    }
    // Room for both columns, the frame and a vertical scroll bar.
    m_list->setMinimumWidth(kEnabledColumnWidth + kNameColumnWidth + 2 * m_list->frameWidth() + 24);
    // Leaves room for sixteen rows of the first row's height, using at least 1 pixel when the list
    // reports none, plus the header and both frames.
    m_list->setMinimumHeight(16 * std::max(1, m_list->sizeHintForRow(0)) + m_list->header()->sizeHint().height() +
                             2 * m_list->frameWidth());

    m_selectAll = new QCheckBox(qs(PackText(language, t::kAlarmSelectAll, "Select all")), this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    orx::ui::SetControlId(m_selectAll, kSelectAllId);
    // The box is checked before toggled is connected, so building the dialog does not overwrite
    // the rows' own marks. Only a later user toggle sets every row.
    m_selectAll->setChecked(true);
    connect(m_selectAll, &QCheckBox::toggled, this, &CFileAlarmTypeSet::setAllRows);

    m_ok = new QPushButton(qs(PackText(language, t::kAlarmDialogOk, "OK")), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    orx::ui::SetControlId(m_ok, kOkId);
    // As the default button, OK is pressed by Enter.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CFileAlarmTypeSet::accept);
    m_cancel = new QPushButton(qs(PackText(language, t::kAlarmDialogCancel, "Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    orx::ui::SetControlId(m_cancel, kCancelId);
    connect(m_cancel, &QPushButton::clicked, this, &CFileAlarmTypeSet::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

bool CFileAlarmTypeSet::IsRowChecked(int row) const { return m_list->GetCheck(row); }

void CFileAlarmTypeSet::SetRowChecked(int row, bool checked) { m_list->SetCheck(row, checked); }

void CFileAlarmTypeSet::setAllRows(bool checked)
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        SetRowChecked(row, checked);
}

bool CFileAlarmTypeSet::EditAlarmTypes(CFileListController &controller, const orx::CLanguageX *language,
                                       QWidget *parent)
{
    // The copy keeps the controller's filter untouched if the dialog is cancelled.
    AlarmTypeSet types = controller.Filter().alarmTypes;
    CFileAlarmTypeSet dialog(types, language, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    controller.SetAlarmTypes(types);
    return true;
}

// Writes the marks before QDialog::accept, so the referenced set is already updated when exec
// returns. Each row's type number comes from AlarmTypeSet::NumberForRow.
void CFileAlarmTypeSet::accept()
{
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_types.SetEnabled(AlarmTypeSet::NumberForRow(row), IsRowChecked(row));
    QDialog::accept();
}

} // namespace orx::player
