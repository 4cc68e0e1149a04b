/*
 * Implements the file list controller. FillFromLibrary hands a Listing to the library, and the
 * per-item function onIndexItem parses each record and passes it to ReceiveItem. ReceiveItem
 * either adds the row to the list model or deselects the item in the library. The filter state is
 * shared with the window thread under m_lock.
 */
#include "FileListController.h"

#include "FileListTexts.h"

namespace orx::player {

namespace {

// One listing in progress: what the per-item function needs besides the item.
struct Listing {
    CFileListController *controller;
    QL_HDECODER handle;
    FilterState filter;
};

} // namespace

CFileListController::CFileListController(IndexLibrary &library, CDatetimeFileListModel &list,
                                         const orx::CLanguageX *language)
    : m_library(library), m_list(list), m_language(language)
{
}

FilterState CFileListController::Filter() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_filter;
}

void CFileListController::SetAlarm(bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_filter.alarm = on;
}

void CFileListController::SetNormal(bool on)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_filter.normal = on;
}

void CFileListController::SetAlarmTypes(const AlarmTypeSet &types)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_filter.alarmTypes = types;
}

int32_t CFileListController::onIndexItem(const uint8_t *bytes, void *user1, void *)
{
    auto *listing = static_cast<Listing *>(user1);
    IndexItem item;
    // A missing listing or an unparsable record yields 0 without touching the list. ReceiveItem
    // returns true on both of its paths, so every parsed item yields 1.
    if (!listing || !ParseIndexItem(bytes, QL_INDEX_ITEM_SIZE, &item)) return 0;
    return listing->controller->ReceiveItem(listing->handle, item, listing->filter) ? 1 : 0;
}

int32_t CFileListController::FillFromLibrary(QL_HDECODER handle)
{
    // Cleared first so rows from a previous location do not survive the new listing.
    m_list.Clear();
    Listing listing{this, handle, Filter()};
    return m_library.ShowIndexList(handle, &listing, nullptr, &CFileListController::onIndexItem);
}

bool CFileListController::ReceiveItem(QL_HDECODER handle, const IndexItem &item, const FilterState &filter)
{
    const ItemDecision decision = DecideItem(item.kind, filter);
    if (!decision.passes) {
        // Item numbers of 0 and below stand for "every item" in the library: a
        // recording stamped at the very start of 1970 must not deselect the rest.
        if (handle && item.start > 0) m_library.SetSelectIndexItem(handle, item.start, 0);
        return true;
    }
    m_list.AddOrUpdate(item.start, item.end, TypeText(m_language, decision.typeText), item.path);
    return true;
}

bool CFileListController::ReceiveIndexItem(QL_HDECODER handle, const uint8_t *record)
{
    IndexItem item;
    return ParseIndexItem(record, QL_INDEX_ITEM_SIZE, &item) && ReceiveItem(handle, item);
}

void CFileListController::ShowAllFiles(QL_HDECODER handle)
{
    // Item 0 with flag 1 selects every recording in the library.
    if (handle) m_library.SetSelectIndexItem(handle, 0, 1);
    m_list.SelectAll(true);
}

void CFileListController::ShowSelectable(QL_HDECODER handle)
{
    if (handle) m_library.SetSelectIndexItem(handle, 0, 0);
    m_list.SelectAll(false);
    m_list.SelectFirst();
}

bool CFileListController::HandSelectionToLibrary(QL_HDECODER handle)
{
    if (!handle) return false;
    const std::vector<CDatetimeFileItem> selected = m_list.SelectedItems();
    if (selected.empty()) return false;
    // Clears the library's selection first, so only the list's selected items end up selected
    // there.
    m_library.SetSelectIndexItem(handle, 0, 0);
    bool handed = false;
    for (const CDatetimeFileItem &item : selected) {
        // 0 with 1 would select every item; such a recording is not handed over alone.
        if (item.start <= 0) continue;
        m_library.SetSelectIndexItem(handle, item.start, 1);
        handed = true;
    }
    return handed;
}

} // namespace orx::player
