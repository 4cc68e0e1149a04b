/*
 * Builds the folder list from the recordings the scan returns and answers the searches and
 * selections made on it. Each item gets its length by opening the file, plus its start, a time of
 * day derived from that start, its channel and its kind. The searches and the copy act only on
 * items whose selected flag SelectFolderItems has set. RefOf turns an item into the FileRef that
 * playback uses.
 */
#include "playback/CFolderIndex.h"

#include "playback/IndexCopy.h"
#include "playback/IndexScan.h"
#include "recording/CQLAsfFile.h"

#include <filesystem>

using ql::index::FileRef;
using ql::index::FolderItem;

bool CFolderIndex::BuildFolderList(const std::string &folder, const ql::index::RecordingFilter &filter)
{
    m_folderList.clear();
    for (const ql::index::ScannedFile &f : ql::index::ScanRecordings(folder, filter)) {
        FolderItem item;
        item.path = f.path;
        item.name = f.name;
        int channels = 4;
        CQLAsfFile reader;
        // A file that cannot be opened, or that reports a length of 0 or less, is still listed,
        // with length 0.
        item.length = reader.Open(f.path.c_str(), &channels, nullptr) && reader.GetLength() > 0 ? reader.GetLength() : 0;
        item.start = f.start;
        // Seconds into the day, kept in 0..86399 even for a negative start: a start of -10 gives
        // (-10 + 86400) % 86400 = 86390.
        item.startOfDay = static_cast<int32_t>(((f.start % 86400) + 86400) % 86400);
        item.channel = f.channel;
        item.kind = f.kind;
        m_folderList.push_back(std::move(item));
    }
    return !m_folderList.empty();
}

FileRef CFolderIndex::RefOf(const FolderItem &item)
{
    FileRef r;
    r.path = item.path;
    r.start = item.start;
    r.length = item.length;
    r.channel = item.channel;
    r.kind = item.kind;
    return r;
}

bool CFolderIndex::FolderNextFile(int channel, int direction, const int64_t *time, FileRef *out) const
{
    // With a time, an item starting exactly then is never the answer, so the search moves past the
    // current file.
    const auto eligible = [&](const FolderItem &item) {
        return item.selected && item.channel == channel && (!time || item.start != *time);
    };
    const int n = static_cast<int>(m_folderList.size());
    // Without a time, the walk runs in listing order, from the front for forward and from the back
    // for backward.
    if (!time) {
        for (int k = 0; k < n; ++k) {
            const FolderItem &item = m_folderList[static_cast<size_t>(direction >= 0 ? k : n - 1 - k)];
            if (eligible(item)) {
                *out = RefOf(item);
                return true;
            }
        }
        return false;
    }
    // From the item starting at that time; without one, from where it would lie.
    int from = -1;
    for (int k = 0; k < n && from < 0; ++k)
        if (m_folderList[static_cast<size_t>(k)].start == *time)
            from = k;
    // With no exact match, from becomes the last item starting earlier than time (forward) or the
    // slot just after it (backward). For starts 10, 20, 30 and time 25, forward checks index 2
    // first and backward checks index 1 first.
    if (from < 0) {
        from = direction >= 0 ? -1 : n;
        for (int k = 0; k < n; ++k)
            if (m_folderList[static_cast<size_t>(k)].start < *time)
                from = direction >= 0 ? k : k + 1;
    }
    // Listing order need not be start order, so every candidate is still checked against time in
    // the direction of play.
    for (int k = from + (direction >= 0 ? 1 : -1); k >= 0 && k < n; k += direction >= 0 ? 1 : -1) {
        const FolderItem &item = m_folderList[static_cast<size_t>(k)];
        if (eligible(item) && (direction >= 0 ? item.start > *time : item.start < *time)) {
            *out = RefOf(item);
            return true;
        }
    }
    return false;
}

int CFolderIndex::SelectFolderItems(int64_t item, bool flag)
{
    int marked = 0;
    const int32_t timeOfDay = static_cast<int32_t>(((item % 86400) + 86400) % 86400);
    for (FolderItem &f : m_folderList)
        if (item <= 0 || f.startOfDay == timeOfDay) {
            f.selected = flag;
            ++marked;
        }
    return marked > 0 ? 1 : 0;
}

bool CFolderIndex::CopyFolderSelection(const std::string &destination) const
{
    bool ok = true;
    std::error_code ec;
    // Errors are ignored here; a destination that cannot be made shows up as failed copies.
    std::filesystem::create_directories(destination, ec);
    for (const FolderItem &f : m_folderList)
        if (f.selected)
            ok = ql::index::CopyRecording(f.path, destination, f.name) && ok;
    return ok;
}
