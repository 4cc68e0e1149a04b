// The alarm-type dialog (dialog 151): which alarm types the file list shows.
// Shown modally when "Alarm" becomes checked.
#ifndef ORX_PLAYER_FILELIST_FILEALARMTYPESET_H
#define ORX_PLAYER_FILELIST_FILEALARMTYPESET_H

#include "AlarmTypeSet.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace orx {
class CLanguageX;
}
namespace orx::ui {
class CXListCtrl;
}

namespace orx::player {

class CFileListController;

class CFileAlarmTypeSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 151;
    static constexpr int kSelectAllId = 1248;
    static constexpr int kOkId = 1243;
    static constexpr int kCancelId = 2;
    static constexpr int kEnabledColumnWidth = 70;
    static constexpr int kNameColumnWidth = 250;

    // One row per entry of `types`; OK writes the rows' marks back into it,
    // Cancel leaves it as it was. `types` must outlive the dialog.
    CFileAlarmTypeSet(AlarmTypeSet &types, const orx::CLanguageX *language, QWidget *parent = nullptr);

    // "Alarm" (1224) became checked: shows the dialog modally over `parent` and
    // stores the types in the controller on OK. True when OK was pressed.
    static bool EditAlarmTypes(CFileListController &controller, const orx::CLanguageX *language, QWidget *parent);

    orx::ui::CXListCtrl *List() const { return m_list; }
    QCheckBox *SelectAllBox() const { return m_selectAll; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    // Check mark of row r (rows in ascending number).
    bool IsRowChecked(int row) const;
    void SetRowChecked(int row, bool checked);

public slots:
    void accept() override;

private:
    void setAllRows(bool checked);

    AlarmTypeSet &m_types;
    orx::ui::CXListCtrl *m_list = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace orx::player

#endif
