/*
 * Keeps the date/time list's data in four maps keyed by start seconds: year, month and day groups,
 * and the recordings. Group entries are created together with their first recording. A flat list
 * of row references is rebuilt lazily from the recordings whenever it is marked dirty. The
 * selection is held twice, as a vector of starts in selection order and as a flag on each
 * recording, and the Locked helpers keep the two in step while the caller already holds m_lock.
 * Public members take the lock and hand out copies.
 */
#include "DatetimeFileListModel.h"

#include <algorithm>
#include <utility>

namespace orx::player {

namespace {

// Builds a group row whose start and end both equal the group's key; the real end of the period is
// worked out separately by groupEndLocked.
CDatetimeFileItem groupItem(int level, int64_t key)
{
    CDatetimeFileItem item;
    item.level = level;
    item.start = key;
    item.startFields = SplitSeconds(key);
    item.end = key;
    item.endFields = item.startFields;
    return item;
}

} // namespace

// Any level other than year, month or day falls through to the recordings map.
const std::map<int64_t, CDatetimeFileItem> &CDatetimeFileListModel::mapOf(int level) const
{
    switch (level) {
    case kLevelYear: return m_years;
    case kLevelMonth: return m_months;
    case kLevelDay: return m_days;
    default: return m_recordings;
    }
}

// The non-const overload reuses the const switch, so the two overloads cannot pick different maps.
std::map<int64_t, CDatetimeFileItem> &CDatetimeFileListModel::mapOf(int level)
{
    return const_cast<std::map<int64_t, CDatetimeFileItem> &>(std::as_const(*this).mapOf(level));
}

// m_allSelected is left as it is, so a list refilled after Clear still selects each new recording.
// Rows are not dirty afterwards because the empty m_rows already matches the empty maps.
void CDatetimeFileListModel::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_years.clear();
    m_months.clear();
    m_days.clear();
    m_recordings.clear();
    m_selected.clear();
    m_anchor.reset();
    m_rows.clear();
    m_rowsDirty = false;
}

// A recording with a known start keeps its place in the list, so the update path leaves the groups
// and the dirty flag alone.
bool CDatetimeFileListModel::AddOrUpdate(int64_t start, int64_t end, const std::string &typeText,
                                         const std::string &path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_recordings.find(start);
    if (found != m_recordings.end()) {
        found->second.end = end;
        found->second.endFields = SplitSeconds(end);
        found->second.typeText = typeText;
        found->second.path = path;
        return false;
    }
    CDatetimeFileItem item;
    item.level = kLevelRecording;
    item.start = start;
    item.end = end;
    item.startFields = SplitSeconds(start);
    item.endFields = SplitSeconds(end);
    item.typeText = typeText;
    item.path = path;
    const CalendarFields &f = item.startFields;
    // For a recording on day d of month m in year y, the keys are DateSeconds(y,1,1),
    // DateSeconds(y,m,1) and DateSeconds(y,m,d), which are the same keys rebuildRowsLocked
    // produces for its group rows.
    const int64_t yearKey = DateSeconds(f.year, 1, 1), monthKey = DateSeconds(f.year, f.month, 1),
                  dayKey = DateSeconds(f.year, f.month, f.day);
    // try_emplace leaves an existing group untouched, so only the first recording of a period
    // creates its row.
    m_years.try_emplace(yearKey, groupItem(kLevelYear, yearKey));
    m_months.try_emplace(monthKey, groupItem(kLevelMonth, monthKey));
    m_days.try_emplace(dayKey, groupItem(kLevelDay, dayKey));
    m_recordings.emplace(start, std::move(item));
    // In all-selected mode each new recording is appended to m_selected, so the selection follows
    // arrival order.
    if (m_allSelected) selectLocked(start);
    m_rowsDirty = true;
    return true;
}

size_t CDatetimeFileListModel::RecordingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_recordings.size();
}

// Must run with m_lock held. It is const but rewrites the mutable row cache. Example: two
// recordings on one day and one on the next day give year, month, day, recording, recording, day,
// recording, which is seven rows.
void CDatetimeFileListModel::rebuildRowsLocked() const
{
    if (!m_rowsDirty) return;
    m_rows.clear();
    m_rows.reserve(m_years.size() + m_months.size() + m_days.size() + m_recordings.size());
    // Every group holds at least one recording (groups are made with their
    // first recording and never removed alone), so walking the recordings and
    // opening a group where the date changes lists every row once.
    bool first = true;
    // last is read only after the first pass, because first forces all three group rows on that
    // pass.
    CalendarFields last;
    for (const auto &entry : m_recordings) {
        const CalendarFields &f = entry.second.startFields;
        const bool newYear = first || f.year != last.year;
        const bool newMonth = newYear || f.month != last.month;
        const bool newDay = newMonth || f.day != last.day;
        if (newYear) m_rows.push_back({kLevelYear, DateSeconds(f.year, 1, 1)});
        if (newMonth) m_rows.push_back({kLevelMonth, DateSeconds(f.year, f.month, 1)});
        if (newDay) m_rows.push_back({kLevelDay, DateSeconds(f.year, f.month, f.day)});
        m_rows.push_back({kLevelRecording, entry.first});
        last = f;
        first = false;
    }
    m_rowsDirty = false;
}

size_t CDatetimeFileListModel::RowCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    rebuildRowsLocked();
    return m_rows.size();
}

// Goes through Rows with a count of one, so a single row gets its cells filled in the same way.
std::optional<CDatetimeFileItem> CDatetimeFileListModel::Row(size_t index) const
{
    std::vector<CDatetimeFileItem> rows = Rows(index, 1);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

// Example: with 10 rows, first 8 and count 5, last is clamped to 10 and two rows come back. Cell
// rectangles are computed now from the stored layout width.
std::vector<CDatetimeFileItem> CDatetimeFileListModel::Rows(size_t first, size_t count) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    rebuildRowsLocked();
    std::vector<CDatetimeFileItem> rows;
    if (first >= m_rows.size()) return rows;
    const size_t last = first + std::min(count, m_rows.size() - first);
    const FileListColumns columns = ComputeColumns(m_layoutWidth);
    for (size_t i = first; i < last; ++i) {
        const RowRef &ref = m_rows[i];
        CDatetimeFileItem item = mapOf(ref.level).at(ref.key);
        if (item.level == kLevelRecording) {
            // y is in list coordinates, below the header and not shifted by scrolling. Group rows
            // get no cell rectangles.
            const int y = kListHeaderHeight + static_cast<int>(i) * kListRowHeight;
            auto cell = [&](int column) {
                return CellRect{columns.x[column], y, columns.width[column], kListRowHeight};
            };
            item.startRect = cell(kColumnStart);
            item.endRect = cell(kColumnEnd);
            item.typeRect = cell(kColumnType);
        }
        rows.push_back(std::move(item));
    }
    return rows;
}

// Only stores the width. Rows turns it into cells on each call.
void CDatetimeFileListModel::Layout(int width)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_layoutWidth = width;
    rebuildRowsLocked();
}

int CDatetimeFileListModel::ContentHeight() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    rebuildRowsLocked();
    return kListHeaderHeight + static_cast<int>(m_rows.size()) * kListRowHeight;
}

// Clears the flag on each selected start that is still listed; starts that are no longer listed
// are simply dropped.
void CDatetimeFileListModel::clearSelectionLocked()
{
    for (int64_t start : m_selected) {
        auto it = m_recordings.find(start);
        if (it != m_recordings.end()) it->second.selected = false;
    }
    m_selected.clear();
}

// Ignores unknown and already-selected starts, so m_selected never holds a start twice.
void CDatetimeFileListModel::selectLocked(int64_t start)
{
    auto it = m_recordings.find(start);
    if (it == m_recordings.end() || it->second.selected) return;
    it->second.selected = true;
    m_selected.push_back(start);
}

// The map iterates in ascending start order, so a span joins the selection in time order.
void CDatetimeFileListModel::selectSpanLocked(int64_t from, int64_t to)
{
    for (auto it = m_recordings.lower_bound(from); it != m_recordings.end() && it->first < to; ++it)
        selectLocked(it->first);
}

// Returns the exclusive end of the group's period. December rolls over to the first of January of
// the next year, and a day ends 86400 seconds after its start.
int64_t CDatetimeFileListModel::groupEndLocked(const CDatetimeFileItem &group) const
{
    const CalendarFields &f = group.startFields;
    switch (group.level) {
    case kLevelYear: return DateSeconds(f.year + 1, 1, 1);
    case kLevelMonth: return f.month == 12 ? DateSeconds(f.year + 1, 1, 1) : DateSeconds(f.year, f.month + 1, 1);
    default: return DateSeconds(f.year, f.month, f.day) + 86400;
    }
}

// A group click ignores kind and leaves the anchor where it was. The result is true even when the
// selection ends up the same.
bool CDatetimeFileListModel::Click(size_t index, ClickKind kind)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_allSelected) return false;
    rebuildRowsLocked();
    if (index >= m_rows.size()) return false;
    const RowRef ref = m_rows[index];
    if (ref.level != kLevelRecording) {
        clearSelectionLocked();
        selectSpanLocked(ref.key, groupEndLocked(mapOf(ref.level).at(ref.key)));
        return true;
    }
    const int64_t start = ref.key;
    switch (kind) {
    case ClickKind::Plain:
        clearSelectionLocked();
        selectLocked(start);
        m_anchor = start;
        break;
    // Toggle does not move the anchor, so a later Shift-click still ranges from the last plain
    // click.
    case ClickKind::Toggle: {
        CDatetimeFileItem &item = m_recordings.at(start);
        if (item.selected) {
            item.selected = false;
            m_selected.erase(std::find(m_selected.begin(), m_selected.end(), start));
        } else {
            selectLocked(start);
        }
        break;
    }
    // The +1 turns the half-open span into an inclusive one. With anchor 100 and a click on 40,
    // the span [40,101) selects both ends. If the anchor is unset or no longer listed, only the
    // clicked recording is selected.
    case ClickKind::Range:
        clearSelectionLocked();
        if (m_anchor && m_recordings.count(*m_anchor))
            selectSpanLocked(std::min(*m_anchor, start), std::max(*m_anchor, start) + 1);
        else
            selectLocked(start);
        break;
    }
    return true;
}

// Rebuilds from scratch in map order and leaves the anchor untouched.
void CDatetimeFileListModel::SelectAll(bool select)
{
    std::lock_guard<std::mutex> guard(m_lock);
    clearSelectionLocked();
    if (select)
        for (const auto &entry : m_recordings)
            selectLocked(entry.first);
    m_allSelected = select;
}

// Leaves the all-selected mode as it is. When there are no recordings the selection stays empty.
bool CDatetimeFileListModel::SelectFirst()
{
    std::lock_guard<std::mutex> guard(m_lock);
    clearSelectionLocked();
    if (m_recordings.empty()) return false;
    const int64_t first = m_recordings.begin()->first;
    selectLocked(first);
    m_anchor = first;
    return true;
}

bool CDatetimeFileListModel::IsAllSelectedMode() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_allSelected;
}

size_t CDatetimeFileListModel::SelectedCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_selected.size();
}

std::vector<CDatetimeFileItem> CDatetimeFileListModel::SelectedItems() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<CDatetimeFileItem> items;
    items.reserve(m_selected.size());
    // .at relies on every start in m_selected still being listed; Clear empties both together.
    for (int64_t start : m_selected)
        items.push_back(m_recordings.at(start));
    return items;
}

int64_t CDatetimeFileListModel::SelectedItemNumber(size_t i) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return i < m_selected.size() ? m_selected[i] : -1;
}

std::optional<int64_t> CDatetimeFileListModel::Anchor() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The anchor is reported only while its recording is still in the map.
    if (m_anchor && m_recordings.count(*m_anchor)) return m_anchor;
    return std::nullopt;
}

} // namespace orx::player
