/*
 * Turns the open index file's records into IndexEntry items sorted by start, each with its
 * resolved local path, its start taken from the path, its channel, its kind and the record
 * repacked as raw bytes. The searches all go through Playable. In folder mode Playable gives the
 * selected folder items; in index mode it gives the entries that pass the channel and selection
 * filter. Every search checks with access that a file is readable before returning it, so
 * unreadable files are passed over. In folder mode, selection and copying are left to
 * CFolderIndex. ShowIndexList packs each item into a QL_INDEX_ITEM_SIZE buffer for the callback.
 */
#include "playback/CIndexNew.h"

#include "playback/IndexCopy.h"
#include "recording/ByteOrder.h"
#include "recording/RecordingName.h"

#include "ql/platform.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using ql::index::FileRef;
using ql::index::FolderItem;
using ql::index::IndexEntry;

namespace {

// An empty path counts as missing.
bool exists(const std::string &path) { return !path.empty() && ::access(path.c_str(), R_OK) == 0; }

FileRef refOf(const IndexEntry &e)
{
    FileRef r;
    r.path = e.local;
    r.start = e.start;
    r.length = e.length;
    r.channel = e.channel;
    r.kind = e.kind;
    return r;
}

// The day-folder component of a record path, or empty.
std::string dateFolderOf(const std::string &recordPath)
{
    const std::string name(PathParentName(recordPath));
    // Keeps the first 12 characters of the parent folder's name, and only when IsDateFolderName
    // accepts that name.
    return IsDateFolderName(name) ? name.substr(0, 12) : std::string();
}

} // namespace

bool CIndexNew::LoadIndexList()
{
    m_indexList.clear();
    // A reload turns the selection filter off, so every entry plays until the application selects
    // again.
    m_bSelectionFilter = false;
    ql::index::ParsedIndex parsed;
    if (!ReadRecords(&parsed))
        return false;
    const ql::index::RecordResolver resolver(Base());
    for (IndexRecord &r : parsed.records) {
        IndexEntry e;
        e.local = resolver.Resolve(r.path);
        // An empty result means the record does not resolve below the base.
        if (e.local.empty()) {
            ql_trace("index: a record leading outside the recording folder is dropped (%.200s)", r.path.c_str());
            continue;
        }
        const std::string_view rest = ql::index::StripRecorderPrefix(r.path);
        // A record whose path gives no start time is skipped without a trace.
        if (!ql::index::RecordingStartFromPath(rest, &e.start))
            continue;
        // Negative lengths are stored as 0.
        e.length = r.length > 0 ? r.length : 0;
        e.channel = ql::index::RecordingChannel(r.name.empty() ? PathFileName(r.path) : std::string_view(r.name));
        // A stored kind of 0 means the kind is taken from the file name instead.
        e.kind = r.kind ? r.kind : RecordingKind(PathFileName(r.path));
        // The raw bytes are packed before the record is moved out of the parsed list.
        PackIndexRecord(r, e.raw.data());
        e.record = std::move(r);
        m_indexList.push_back(std::move(e));
    }
    // The stable sort keeps file order among equal starts, so entries with the same start sit next
    // to each other; ShowIndexList depends on that.
    std::stable_sort(m_indexList.begin(), m_indexList.end(),
                     [](const IndexEntry &a, const IndexEntry &b) { return a.start < b.start; });
    return true;
}

void CIndexNew::PackItem(const IndexEntry &e, uint8_t out[QL_INDEX_ITEM_SIZE])
{
    // Zero-filling leaves every byte not written below at 0.
    std::memset(out, 0, QL_INDEX_ITEM_SIZE);
    std::memcpy(out, e.raw.data(), kIndexRecordSize);
    PutLe32(out + QL_INDEX_ITEM_START, static_cast<uint32_t>(e.start));
    PutLe32(out + QL_INDEX_ITEM_END, static_cast<uint32_t>(e.end()));
    out[326] = static_cast<uint8_t>(e.channel);
    out[327] = e.selected ? 1 : 0;
    out[QL_INDEX_ITEM_KIND] = static_cast<uint8_t>(e.kind);
}

int CIndexNew::ShowIndexList(void *user1, void *user2, IndexListCallback callback) const
{
    uint8_t item[QL_INDEX_ITEM_SIZE];
    // Folder items have no stored record, so one is built; its path is the local path, not the
    // "/sd/" form.
    if (m_bFolderMode) {
        for (const FolderItem &f : m_folderList) {
            IndexEntry e;
            IndexRecord r;
            const PlayTime t = PlayTimeFromSeconds(f.start);
            r.year = t.year, r.month = t.month, r.day = t.day, r.hour = t.hour, r.minute = t.minute, r.second = t.second;
            r.length = f.length;
            r.kind = static_cast<uint8_t>(f.kind);
            r.path = f.path;
            r.name = f.name;
            PackIndexRecord(r, e.raw.data());
            e.start = f.start;
            e.length = f.length;
            e.channel = f.channel;
            e.kind = f.kind;
            e.selected = f.selected;
            PackItem(e, item);
            callback(item, user1, user2);
        }
        return m_folderList.empty() ? 0 : 1;
    }
    for (size_t i = 0; i < m_indexList.size(); ++i) {
        // Only the first entry of each start time is shown, so that entry's channel and selection
        // flag stand for the whole group.
        if (i > 0 && m_indexList[i].start == m_indexList[i - 1].start)
            continue; // the channels of one recording period are one item
        PackItem(m_indexList[i], item);
        callback(item, user1, user2);
    }
    return m_indexList.empty() ? 0 : 1;
}

int CIndexNew::SetSelectIndexItem(int64_t item, bool flag)
{
    if (m_bFolderMode)
        return SelectFolderItems(item, flag);
    // Any index-mode call turns the filter on, even one that marks nothing; after that only
    // entries with selectedForChannel set are played.
    m_bSelectionFilter = true;
    int marked = 0;
    for (IndexEntry &e : m_indexList)
        if (item <= 0 || (e.start == item && e.channel >= 1 && e.channel <= 4)) {
            e.selected = flag;
            e.selectedForChannel = flag;
            ++marked;
        }
    return marked > 0 ? 1 : 0;
}

int CIndexNew::CopySelectToDir(const std::string &destination) const
{
    if (m_bFolderMode)
        return CopyFolderSelection(destination) ? 1 : 0;
    bool ok = true;
    for (const IndexEntry &e : m_indexList) {
        if (!e.selected)
            continue;
        std::string folder = destination;
        const std::string date = dateFolderOf(std::string(ql::index::StripRecorderPrefix(e.record.path)));
        // An entry whose record lies in a date folder is copied into a folder of that name under
        // destination; otherwise it goes straight into destination.
        if (!date.empty()) {
            // A date that is not a plain name fails that entry without copying it.
            if (!ql::index::IsPlainName(date)) {
                ok = false;
                continue;
            }
            folder = (std::filesystem::path(destination) / date).string();
        }
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The call comes before && ok, so the remaining entries are still copied after one copy
        // fails.
        ok = ql::index::CopyRecording(e.local, folder, std::string(PathFileName(e.local))) && ok;
    }
    return ok ? 1 : 0;
}

std::vector<FileRef> CIndexNew::Playable(int channel) const
{
    std::vector<FileRef> out;
    if (m_bFolderMode) {
        for (const FolderItem &f : m_folderList)
            if (f.selected && (channel == 0 || f.channel == channel))
                out.push_back(RefOf(f));
        // The folder list is in listing order, so it is sorted here; the index list is sorted
        // already when it is loaded.
        std::stable_sort(out.begin(), out.end(), [](const FileRef &a, const FileRef &b) { return a.start < b.start; });
        return out;
    }
    for (const IndexEntry &e : m_indexList)
        if ((channel == 0 || e.channel == channel) && (!m_bSelectionFilter || e.selectedForChannel))
            out.push_back(refOf(e));
    return out;
}

bool CIndexNew::FirstFile(int channel, FileRef *out) const
{
    for (const FileRef &f : Playable(channel))
        if (exists(f.path)) {
            *out = f;
            return true;
        }
    return false;
}

bool CIndexNew::NextFile(int channel, int direction, int64_t fromStart, FileRef *out) const
{
    const std::vector<FileRef> files = Playable(channel);
    const int n = static_cast<int>(files.size());
    // Backward play walks from the end, so the first file found beyond fromStart is the nearest
    // one. For starts 10, 20, 30 and fromStart 20, it checks 30, then 20, then returns 10.
    for (int k = 0; k < n; ++k) {
        const FileRef &f = files[static_cast<size_t>(direction >= 0 ? k : n - 1 - k)];
        const bool beyond = direction >= 0 ? f.start > fromStart : f.start < fromStart;
        if (beyond && exists(f.path)) {
            *out = f;
            return true;
        }
    }
    return false;
}

bool CIndexNew::FileAt(int channel, int64_t time, int direction, FileRef *out) const
{
    const std::vector<FileRef> files = Playable(channel);
    // The span is half-open, [start, end), so a time equal to a file's end belongs to the next
    // file.
    for (const FileRef &f : files)
        if (f.start <= time && time < f.end() && exists(f.path)) {
            *out = f;
            return true;
        }
    const int n = static_cast<int>(files.size());
    for (int k = 0; k < n; ++k) {
        const FileRef &f = files[static_cast<size_t>(direction >= 0 ? k : n - 1 - k)];
        // Backward play accepts only files that ended at or before time. For spans 0-10 and 20-30
        // and time 15 backward, it checks 20-30 first and then returns 0-10.
        const bool beyond = direction >= 0 ? f.start > time : f.end() <= time;
        if (beyond && exists(f.path)) {
            *out = f;
            return true;
        }
    }
    return false;
}

bool CIndexNew::NeighbourPeriod(int64_t fromStart, int direction, int kind, bool alarm, int64_t *start) const
{
    bool found = false;
    for (const FileRef &f : Playable(0)) {
        // alarm takes precedence over kind; with alarm unset and kind 0 or below, every kind is
        // accepted.
        if (alarm ? !ql::index::IsAlarmKind(f.kind) : (kind > 0 && f.kind != kind))
            continue;
        if (direction >= 0 ? f.start <= fromStart : f.start >= fromStart)
            continue;
        if (!exists(f.path))
            continue;
        // Forward keeps the smallest start beyond fromStart, and backward keeps the largest.
        if (!found || (direction >= 0 ? f.start < *start : f.start > *start)) {
            *start = f.start;
            found = true;
        }
    }
    return found;
}

bool CIndexNew::NearestRecordingTime(int64_t time, int64_t *out) const
{
    // Held by a recording, else the next recording start, else the last start.
    bool after = false, before = false;
    int64_t next = 0, last = 0;
    for (const FileRef &f : Playable(0)) {
        // When a recording holds the time, the time itself is returned at once, before any start
        // is compared.
        if (f.start <= time && time < f.end()) {
            *out = time;
            return true;
        }
        if (f.start > time && (!after || f.start < next)) {
            next = f.start;
            after = true;
        }
        if (f.start <= time && (!before || f.start > last)) {
            last = f.start;
            before = true;
        }
    }
    if (after || before)
        *out = after ? next : last;
    return after || before;
}

int32_t CIndexNew::LengthOf(const std::string &path) const
{
    if (m_bFolderMode) {
        // Matching is by exact string, so the path must be written the same way as the one in the
        // list.
        for (const FolderItem &f : m_folderList)
            if (f.path == path)
                return f.length;
        return 0;
    }
    for (const IndexEntry &e : m_indexList)
        if (e.local == path)
            return e.length;
    return 0;
}
