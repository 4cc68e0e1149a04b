// CFolderIndex: the folder list of folder mode. Every recording found in the
// opened folder (and its subfolders to the search depth), with its length, start
// and channel, in listing order; selection by time of day, the next or previous
// file of a channel, and copying the selection.
//
// Threading: one thread at a time (the owner's lock).
#pragma once

#include "playback/CIndex.h"
#include "playback/IndexLists.h"

#include <vector>

class CFolderIndex : public CIndex {
public:
    // Lists the recordings (opening each for its length); false when none is found.
    bool BuildFolderList(const std::string &folder, const ql::index::RecordingFilter &filter);
    const std::vector<ql::index::FolderItem> &FolderList() const { return m_folderList; }

    // The next (direction > 0) or previous selected file of channel. Without a time:
    // the first or last one; with a time (seconds since 1970): the first after or
    // before the item starting then, skipping files that start at that time.
    bool FolderNextFile(int channel, int direction, const int64_t *time, ql::index::FileRef *out) const;
    // item <= 0: every item; otherwise the items starting at that time of day.
    int SelectFolderItems(int64_t item, bool flag);
    // Copies the selected items into destination; false when any copy failed.
    bool CopyFolderSelection(const std::string &destination) const;

protected:
    static ql::index::FileRef RefOf(const ql::index::FolderItem &item);

    std::vector<ql::index::FolderItem> m_folderList;
};
