#include "FileAlarmTypeSet.h"

#include "FileListController.h"
#include "FileListTexts.h"

#include "orx/common/TextIds.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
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
    setProperty("controlId", kDialogId);
    setWindowTitle(qs(PackText(language, t::kAlarmDialogTitle, "Alarm types")));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("alarmTypeList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({qs(PackText(language, t::kAlarmListEnabledColumn, "Select")),
                             qs(PackText(language, t::kAlarmListNameColumn, "Alarm type"))});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setColumnWidth(0, kEnabledColumnWidth);
    m_list->setColumnWidth(1, kNameColumnWidth);
    for (int number : types.Numbers()) {
        const int type = number - t::kAlarmTypeBase;
        auto *row = new QTreeWidgetItem(m_list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, types.IsEnabled(number) ? Qt::Checked : Qt::Unchecked);
        row->setText(1, qs(TypeText(language, number)));
        row->setToolTip(1, row->text(1) + QStringLiteral(" (%1)").arg(type));
        row->setData(0, Qt::UserRole, number);
    }
    // Room for both columns, the frame and a vertical scroll bar.
    m_list->setMinimumWidth(kEnabledColumnWidth + kNameColumnWidth + 2 * m_list->frameWidth() + 24);
    m_list->setMinimumHeight(16 * std::max(1, m_list->sizeHintForRow(0)) + m_list->header()->sizeHint().height() +
                             2 * m_list->frameWidth());

    m_selectAll = new QCheckBox(qs(PackText(language, t::kAlarmSelectAll, "Select all")), this);
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    m_selectAll->setProperty("controlId", kSelectAllId);
    m_selectAll->setChecked(true);
    connect(m_selectAll, &QCheckBox::toggled, this, &CFileAlarmTypeSet::setAllRows);

    m_ok = new QPushButton(qs(PackText(language, t::kAlarmDialogOk, "OK")), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setProperty("controlId", kOkId);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CFileAlarmTypeSet::accept);
    m_cancel = new QPushButton(qs(PackText(language, t::kAlarmDialogCancel, "Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setProperty("controlId", 2); // the dialog's cancel button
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

bool CFileAlarmTypeSet::IsRowChecked(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

void CFileAlarmTypeSet::SetRowChecked(int row, bool checked)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row)) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CFileAlarmTypeSet::setAllRows(bool checked)
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        SetRowChecked(row, checked);
}

bool CFileAlarmTypeSet::EditAlarmTypes(CFileListController &controller, const orx::CLanguageX *language,
                                       QWidget *parent)
{
    AlarmTypeSet types = controller.Filter().alarmTypes;
    CFileAlarmTypeSet dialog(types, language, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    controller.SetAlarmTypes(types);
    return true;
}

void CFileAlarmTypeSet::accept()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        m_types.SetEnabled(AlarmTypeSet::NumberForRow(row), IsRowChecked(row));
    QDialog::accept();
}

} // namespace orx::player
