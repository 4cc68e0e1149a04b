// Up to 16 small bitmaps shown for a number of frames each, drawn into the
// channel's packed UYVY picture once per presented picture.
//
// Threading: load from callers' threads, draw from the decode thread; the
// overlay lock guards the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "video/colour/Canvas16.h"

namespace ql {

class BitmapOverlays {
public:
    static constexpr int kMaxEntries = 16;
    static constexpr size_t kEntryBytes = 513;  // frame count, then a 512-byte path
    static constexpr int kSize = 24;

    // Loads `count` entries of kEntryBytes each, replacing the previous set.
    // Entries whose bitmap cannot be loaded are skipped. Returns how many loaded,
    // or -1 for a count outside 0-16 or null entries.
    int load(const uint8_t *entries, int count);
    bool pending() const;
    int entryCount() const;
    int framesLeft(int index) const;

    // Draws the bitmaps whose counters run and lowers each counter by one.
    void draw(Canvas16 &canvas);

private:
    struct Entry {
        std::string path;
        uint8_t frames = 0;
        int width = kSize;
        int height = kSize;
        std::vector<uint8_t> uyvy;  // rows top-down, width x 2 bytes each
    };
    static bool loadEntry(const std::string &path, Entry &entry);

    mutable std::mutex m_lock;
    // guarded by m_lock
    std::vector<Entry> m_entries;
    bool m_pending = false;
};

}  // namespace ql
