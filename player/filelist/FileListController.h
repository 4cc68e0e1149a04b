// What the main window does with the file list and the library's selection:
// receiving the listed recordings through the filters, the "All Files" and
// "Selectable" actions, and handing the list's selection to the library.
//
// Threading: FillFromLibrary and ReceiveItem run on the worker that opens a
// location; everything else on the window thread. The filter state is read
// under a lock (a listing uses the state of its start); the list is the
// thread-safe CDatetimeFileListModel. The caller repaints the list widget
// after a fill (CDatetimeFileListCtrl::RequestRelayout may be called from the worker).
#ifndef ORX_PLAYER_FILELIST_FILELISTCONTROLLER_H
#define ORX_PLAYER_FILELIST_FILELISTCONTROLLER_H

#include "DatetimeFileListModel.h"
#include "IndexItem.h"
#include "IndexLibrary.h"
#include "ItemFilter.h"

#include <cstdint>
#include <mutex>

namespace orx {
class CLanguageX;
}

namespace orx::player {

class CFileListController {
public:
    // `language` (may be null: English defaults) must outlive the controller,
    // as must the library and the list.
    CFileListController(IndexLibrary &library, CDatetimeFileListModel &list, const orx::CLanguageX *language);

    // Filter state ("Alarm" 1224, "Normal" 1225, the alarm types). Changing it
    // does not touch the list; the window rebuilds the list afterwards.
    FilterState Filter() const;
    void SetAlarm(bool on);
    void SetNormal(bool on);
    void SetAlarmTypes(const AlarmTypeSet &types);

    // Clears the list and lists the handle's recordings into it (QL_ShowIndexList
    // with this controller's per-item function). Returns the library's result.
    int32_t FillFromLibrary(QL_HDECODER handle);

    // The per-item step: chooses the type text; an item failing the filters is
    // deselected in the library (QL_SetSelectIndexItem(handle, start, 0)), one
    // passing them is added to the list or updates the row of the same start.
    // True when the item was handled.
    bool ReceiveItem(QL_HDECODER handle, const IndexItem &item, const FilterState &filter);
    bool ReceiveItem(QL_HDECODER handle, const IndexItem &item) { return ReceiveItem(handle, item, Filter()); }
    // The same for an item record as QL_ShowIndexList passes it (QL_INDEX_ITEM_SIZE
    // bytes), with the current filter. False for a null record.
    bool ReceiveIndexItem(QL_HDECODER handle, const uint8_t *record);

    // "All Files" (1142): everything selected in the library and the list, all-selected mode on.
    void ShowAllFiles(QL_HDECODER handle);
    // "Selectable" (1143): nothing selected in the library, the list's mode
    // off, then only the earliest recording selected in the list.
    void ShowSelectable(QL_HDECODER handle);

    // Before Play and Backup: with a handle and a list selection, clears the
    // library's selection and selects each selected item's number, in the
    // list's selection order. True when anything was handed over.
    bool HandSelectionToLibrary(QL_HDECODER handle);

    CDatetimeFileListModel &List() { return m_list; }

private:
    static int32_t onIndexItem(const uint8_t *item, void *user1, void *user2);

    IndexLibrary &m_library;
    CDatetimeFileListModel &m_list;
    const orx::CLanguageX *m_language;
    mutable std::mutex m_lock;
    FilterState m_filter; // guarded by m_lock
};

} // namespace orx::player

#endif
