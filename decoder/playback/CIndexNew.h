// CIndexNew: the lists the multi-file engine plays from. In index mode the index
// list (every valid record of "index0.conf", ordered by start); in folder mode the
// folder list of CFolderIndex. Listing for the application, selection, copying,
// and the searches playback makes: the first file of a channel, the file of a
// channel at a time, the next or previous file, neighbouring periods.
//
// The index list's selection filter (only entries selected for their channel are
// played) is on once the application has selected entries since the list was
// loaded.
//
// Threading: one thread at a time (the owner's lock).
#pragma once

#include "QUOLAN_Decoder.h"
#include "playback/CFolderIndex.h"

#include <vector>

class CIndexNew : public CFolderIndex {
public:
    // Loads the index list from the open index file; false when it cannot be read.
    bool LoadIndexList();
    const std::vector<ql::index::IndexEntry> &IndexList() const { return m_indexList; }

    void SetFolderMode(bool folderMode) { m_bFolderMode = folderMode; }
    bool FolderMode() const { return m_bFolderMode; }
    bool SelectionFilter() const { return m_bSelectionFilter; }

    // Calls back once per item (index mode: once per start time). 1 when the list
    // holds anything.
    int ShowIndexList(void *user1, void *user2, IndexListCallback callback) const;
    int SetSelectIndexItem(int64_t item, bool flag);
    // 1 when every selected recording was copied.
    int CopySelectToDir(const std::string &destination) const;

    // The first file of a channel (1-4) that can be played.
    bool FirstFile(int channel, ql::index::FileRef *out) const;
    // The file of channel that follows (direction > 0) or precedes the one starting
    // at fromStart.
    bool NextFile(int channel, int direction, int64_t fromStart, ql::index::FileRef *out) const;
    // The file of channel whose span holds time, else the next one in the
    // direction of play.
    bool FileAt(int channel, int64_t time, int direction, ql::index::FileRef *out) const;
    // The start of the nearest recording period after (direction > 0) or before
    // fromStart: of kind when kind > 0, of an alarm kind when alarm is set.
    bool NeighbourPeriod(int64_t fromStart, int direction, int kind, bool alarm, int64_t *start) const;
    // The time itself when a recording holds it, else the start of the next
    // recording, else of the last one.
    bool NearestRecordingTime(int64_t time, int64_t *out) const;
    // The length the list holds for a file; 0 when it is not listed.
    int32_t LengthOf(const std::string &path) const;

    // The item record QL_ShowIndexList hands out for an entry.
    static void PackItem(const ql::index::IndexEntry &entry, uint8_t out[QL_INDEX_ITEM_SIZE]);

private:
    // Every playable recording of the current mode, in order of start.
    std::vector<ql::index::FileRef> Playable(int channel) const;

    std::vector<ql::index::IndexEntry> m_indexList;
    bool m_bFolderMode = false;
    bool m_bSelectionFilter = false;
};
