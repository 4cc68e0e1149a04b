/*
 * Forwards each PlayerLibrary call to the decoder library's C export of the same name. Along the
 * way it turns std::string into C strings or fixed-size buffers, bool into 1 or 0, and integer
 * results into bool. Arguments the interface does not expose are passed as fixed constants (1, 0
 * or null). Nothing is cached, so every call acts only on the handle it is given.
 */
#include "PlayerLibrary.h"

#include <cstring>
#include <vector>

namespace orx::player {

QL_HDECODER QlPlayerLibrary::InitMulFileDecoder(const std::string &location, const std::string &indexFile, int mode,
                                                const FolderSearchParameters &search)
{
    // The two literal 1s are fixed arguments the interface does not offer. `search` is passed by
    // address, so it only has to live for the duration of this call.
    return QL_InitMulFileDecoder(location.c_str(), indexFile.c_str(), mode, 1, 1, &search);
}

QL_HDECODER QlPlayerLibrary::OpenMulFileDecoder(const std::string &file)
{
    // The library reads one name of QL_FILE_NAME_SIZE bytes.
    std::vector<char> name(QL_FILE_NAME_SIZE, '\0');
    // Copies at most size - 1 bytes, so the last byte stays '\0'. A longer name is truncated
    // instead of overrunning the buffer.
    std::memcpy(name.data(), file.data(), std::min(file.size(), name.size() - 1));
    // The library writes a channel count here, which this wrapper then discards.
    int32_t channels = 0;
    return QL_OpenMulFileDecoder(name.data(), 1, &channels);
}

void QlPlayerLibrary::CloseFileDecoder(QL_HDECODER handle)
{
    QL_CloseFileDecoder(handle);
}

void QlPlayerLibrary::RegistFolderPlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message)
{
    QL_RegistFolderPlayInfoMsg(handle, window, message, 0);
}

void QlPlayerLibrary::SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback)
{
    QL_SetBFrameCallBack(handle, user, callback);
}

void QlPlayerLibrary::SetDrawCallBack(QL_HDECODER handle, DrawCallback callback, void *user)
{
    QL_SetDrawCallBack(handle, 0, callback, user);
}

void QlPlayerLibrary::SetDrawWindowMode(QL_HDECODER handle, int mode)
{
    QL_SetDrawWindowMode(handle, mode);
}

bool QlPlayerLibrary::ShowIndexList(QL_HDECODER handle, void *user, IndexListCallback callback)
{
    // The third argument is passed as null; only `user` and `callback` reach the library.
    return QL_ShowIndexList(handle, user, nullptr, callback) != 0;
}

bool QlPlayerLibrary::OpenMulFile(QL_HDECODER handle)
{
    return QL_OpenMulFile(handle) != 0;
}

void QlPlayerLibrary::SetPlayIFrame(QL_HDECODER handle, bool on)
{
    QL_SetPlayIFrame(handle, on ? 1 : 0);
}

bool QlPlayerLibrary::GetFileTimeRange(QL_HDECODER handle, PlayTime &start, PlayTime &end)
{
    // The fourth argument is null, so only the start and end times are requested.
    return QL_GetFileTimeRange(handle, &start, &end, nullptr) != 0;
}

void QlPlayerLibrary::SetDecoderParameter(QL_HDECODER handle, const ::DecoderParameterBlock &block)
{
    QL_SetDecoderParameter(handle, &block);
}

bool QlPlayerLibrary::MulFileStartPlay(QL_HDECODER handle, const std::array<QL_HWND, 4> &windows)
{
    // The count of 4 matches the std::array size, so the library reads exactly the four handles.
    return QL_MulFileStartPlay(handle, windows.data(), 4) != 0;
}

void QlPlayerLibrary::OpenFileSoundEx(QL_HDECODER handle, int channel)
{
    QL_OpenFileSoundEx(handle, channel);
}

void QlPlayerLibrary::MulFileStopPlay(QL_HDECODER handle)
{
    QL_MulFileStopPlay(handle);
}

void QlPlayerLibrary::PausePlay(QL_HDECODER handle, bool pause)
{
    QL_PausePlay(handle, pause ? 1 : 0);
}

void QlPlayerLibrary::FilePlayOneByOne(QL_HDECODER handle)
{
    QL_FilePlayOneByOne(handle);
}

void QlPlayerLibrary::FilePlayOneByOneBack(QL_HDECODER handle)
{
    QL_FilePlayOneByOneBack(handle);
}

int QlPlayerLibrary::SetMulFileSpeed(QL_HDECODER handle, int step)
{
    return QL_SetMulFileSpeed(handle, step);
}

int QlPlayerLibrary::SetPlayRate(QL_HDECODER handle, int step)
{
    return QL_SetPlayRate(handle, step, 0);
}

bool QlPlayerLibrary::NextFile(QL_HDECODER handle, int kind, int refuseWithinMs)
{
    return QL_NextFile(handle, kind, refuseWithinMs) != 0;
}

bool QlPlayerLibrary::PreFile(QL_HDECODER handle, int kind, int refuseWithinMs)
{
    return QL_PreFile(handle, kind, refuseWithinMs) != 0;
}

void QlPlayerLibrary::SetSelectIndexItem(QL_HDECODER handle, int64_t item, bool select)
{
    QL_SetSelectIndexItem(handle, item, select ? 1 : 0);
}

void QlPlayerLibrary::SetFilePlayTimePos(QL_HDECODER handle, const PlayTime &time, int from)
{
    QL_SetFilePlayTimePos(handle, &time, from);
}

std::string QlPlayerLibrary::GetFilePathByTime(QL_HDECODER handle, int window)
{
    char path[QL_PATH_BUFFER_SIZE] = {};
    // A zero return yields an empty string. The buffer starts zeroed, so a path the library leaves
    // short is already terminated.
    if (!QL_GetFilePathByTime(handle, 0, window, path)) return {};
    // Forces a terminator in case the library fills the whole buffer, so building the std::string
    // stays inside it.
    path[sizeof path - 1] = '\0';
    return path;
}

bool QlPlayerLibrary::CaptureImage(QL_HDECODER handle, const std::string &path, int quality, int channelMask)
{
    return QL_CaptureImage(handle, 0, path.c_str(), quality, channelMask, 0) != 0;
}

void QlPlayerLibrary::CloseIndexFile(QL_HDECODER handle)
{
    QL_CloseIndexFile(handle);
}

bool QlPlayerLibrary::CopySelectToDir(QL_HDECODER handle, const std::string &folder)
{
    // Only an exact 1 counts as success; any other value gives false, including other nonzero
    // ones.
    return QL_CopySelectToDir(handle, folder.c_str()) == 1;
}

} // namespace orx::player
