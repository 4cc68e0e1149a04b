/*
 * Forwards each IndexLibrary call unchanged to the decoder library export of the same name.
 * CopySelectToDir passes the folder as a C string.
 */
#include "IndexLibrary.h"

namespace orx::player {

int32_t QlIndexLibrary::ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback)
{
    return QL_ShowIndexList(handle, user1, user2, callback);
}

int32_t QlIndexLibrary::SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag)
{
    return QL_SetSelectIndexItem(handle, item, flag);
}

int32_t QlIndexLibrary::CopySelectToDir(QL_HDECODER handle, const std::string &folder)
{
    return QL_CopySelectToDir(handle, folder.c_str());
}

} // namespace orx::player
