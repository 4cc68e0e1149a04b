// A recording-list library for tests: records every call as a line and lists
// the item records it was given through the caller's per-item function.
#ifndef ORX_TESTS_PLAYER_FILELIST_FAKEINDEXLIBRARY_H
#define ORX_TESTS_PLAYER_FILELIST_FAKEINDEXLIBRARY_H

#include "IndexLibrary.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace filelisttest {

// An item record as the library passes it: QL_INDEX_ITEM_SIZE bytes.
inline std::vector<uint8_t> ItemBytes(const std::string &path, uint32_t start, uint32_t end, uint8_t kind)
{
    // Unwritten bytes stay zero. The path is copied up to 259 bytes, and no terminator is added.
    std::vector<uint8_t> b(QL_INDEX_ITEM_SIZE, 0);
    std::memcpy(b.data() + QL_INDEX_ITEM_PATH, path.data(), std::min<size_t>(path.size(), 259));
    // Stores start and end least significant byte first, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) {
        b[QL_INDEX_ITEM_START + i] = static_cast<uint8_t>(start >> (8 * i));
        b[QL_INDEX_ITEM_END + i] = static_cast<uint8_t>(end >> (8 * i));
    }
    // The kind goes to byte 33 as well as to QL_INDEX_ITEM_KIND.
    b[33] = kind;
    b[QL_INDEX_ITEM_KIND] = kind;
    return b;
}

// A handle value the fake accepts; never dereferenced.
inline QL_HDECODER FakeHandle() { return reinterpret_cast<QL_HDECODER>(uintptr_t(0x1000)); }

// Items go to the callback in order, with both user pointers passed on unchanged. A null handle
// makes every call return 0. A non-null handle gives 1, except for a copy, which returns
// copyResult.
class FakeIndexLibrary : public orx::player::IndexLibrary {
public:
    std::vector<std::vector<uint8_t>> items;
    int32_t copyResult = 1;

    int32_t ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback) override
    {
        // Recorded before the checks, so calls with a null handle still show up as "null".
        record("list " + name(handle));
        if (!handle || !callback) return 0;
        for (const auto &item : items)
            callback(item.data(), user1, user2);
        return 1;
    }
    int32_t SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag) override
    {
        record("select " + name(handle) + " " + std::to_string(item) + " " + std::to_string(flag));
        return handle ? 1 : 0;
    }
    int32_t CopySelectToDir(QL_HDECODER handle, const std::string &folder) override
    {
        record("copy " + name(handle) + " " + folder);
        return handle ? copyResult : 0;
    }

    // Returns a copy taken under the lock. The mutex is mutable so this const method can lock it.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }

private:
    // Names the handle "h" for FakeHandle, "other" for any other non-null handle, and "null" for a
    // null one.
    static std::string name(QL_HDECODER handle) { return handle == FakeHandle() ? "h" : handle ? "other" : "null"; }
    void record(const std::string &line)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(line);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
};

} // namespace filelisttest

#endif
