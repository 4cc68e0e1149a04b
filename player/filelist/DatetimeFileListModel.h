// The data of the date/time file list: year, month and day groups and the
// recordings, keyed by time; the selection in click order; the anchor for
// range selection; the all-selected mode.
//
// Threading: every member may be called from any thread. Rows are added on the
// worker that opens a location while the window thread paints; each call takes
// the model's lock and returns copies.
#ifndef ORX_PLAYER_FILELIST_DATETIMEFILELISTMODEL_H
#define ORX_PLAYER_FILELIST_DATETIMEFILELISTMODEL_H

#include "DatetimeFileItem.h"
#include "FileListLayout.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orx::player {

enum class ClickKind {
    Plain,  // clear, select the recording, make it the anchor
    Toggle, // Ctrl: toggle the recording
    Range,  // Shift: clear, select anchor..recording in list order
};

class CDatetimeFileListModel {
public:
    // Removes every row, the selection and the anchor; the all-selected mode stays.
    void Clear();

    // Adds a recording, creating its year, month and day rows as needed; a
    // recording with the same start is updated instead (end, type text, path;
    // its selection stays). A new recording joins the selection at once in
    // all-selected mode. True when a row was added.
    bool AddOrUpdate(int64_t start, int64_t end, const std::string &typeText, const std::string &path);

    size_t RecordingCount() const;
    // Rows as shown: each group row before the rows below it, all in time order.
    size_t RowCount() const;
    std::optional<CDatetimeFileItem> Row(size_t index) const;
    // Up to `count` rows from `first`.
    std::vector<CDatetimeFileItem> Rows(size_t first, size_t count) const;

    // Lays the rows out for a list `width` pixels wide: fills each recording's
    // start, end and type cells (list coordinates).
    void Layout(int width);
    // Height of the header and all rows.
    int ContentHeight() const;

    // A mouse click on row `index`. A group row selects every recording below
    // it (whatever the keys); a recording follows `kind`. Ignored (false) in
    // all-selected mode and for an index past the rows.
    bool Click(size_t index, ClickKind kind);

    // true: every recording selected in list order, all-selected mode on;
    // false: nothing selected, mode off.
    void SelectAll(bool select);
    // Only the earliest recording selected, and made the anchor. False when there is none.
    bool SelectFirst();

    bool IsAllSelectedMode() const;
    size_t SelectedCount() const;
    // The selected recordings in selection order.
    std::vector<CDatetimeFileItem> SelectedItems() const;
    // The library's item number (the start) of selected recording i; -1 past the end.
    int64_t SelectedItemNumber(size_t i) const;
    // The anchor's start, if it is set and still listed.
    std::optional<int64_t> Anchor() const;

private:
    struct RowRef {
        int level;
        int64_t key;
    };

    const std::map<int64_t, CDatetimeFileItem> &mapOf(int level) const;
    std::map<int64_t, CDatetimeFileItem> &mapOf(int level);
    void rebuildRowsLocked() const;
    void clearSelectionLocked();
    void selectLocked(int64_t start);
    // Recordings whose start lies in [from, to).
    void selectSpanLocked(int64_t from, int64_t to);
    int64_t groupEndLocked(const CDatetimeFileItem &group) const;

    mutable std::mutex m_lock;
    // guarded by m_lock
    std::map<int64_t, CDatetimeFileItem> m_years, m_months, m_days, m_recordings;
    std::vector<int64_t> m_selected; // starts, in click order
    std::optional<int64_t> m_anchor;
    bool m_allSelected = false;
    int m_layoutWidth = 0;
    mutable std::vector<RowRef> m_rows; // rebuilt when m_rowsDirty
    mutable bool m_rowsDirty = false;
};

} // namespace orx::player

#endif
