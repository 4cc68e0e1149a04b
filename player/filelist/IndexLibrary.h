// The decoder library's recording-list calls the file list makes, behind an
// interface so tests can record them. QlIndexLibrary calls the real exports.
#ifndef ORX_PLAYER_FILELIST_INDEXLIBRARY_H
#define ORX_PLAYER_FILELIST_INDEXLIBRARY_H

#include "QUOLAN_Decoder.h"

#include <cstdint>
#include <string>

namespace orx::player {

class IndexLibrary {
public:
    virtual ~IndexLibrary() = default;
    // QL_ShowIndexList: calls `callback` once per recording, on the calling thread.
    virtual int32_t ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback) = 0;
    // QL_SetSelectIndexItem: item 0 with flag 0 clears the selection, 0 with 1 selects all.
    virtual int32_t SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag) = 0;
    // QL_CopySelectToDir: 1 when every selected recording was copied.
    virtual int32_t CopySelectToDir(QL_HDECODER handle, const std::string &folder) = 0;
};

class QlIndexLibrary final : public IndexLibrary {
public:
    int32_t ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback) override;
    int32_t SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag) override;
    int32_t CopySelectToDir(QL_HDECODER handle, const std::string &folder) override;
};

} // namespace orx::player

#endif
