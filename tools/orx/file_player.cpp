/*
 * Opens a recording through the decoder library's exports: by name for older types that
 * ClassifyFileName knows, by content otherwise, where only ASF is accepted. The constructor then
 * reads the time range and length and registers OnFrame, which the library calls with frame times;
 * OnFrame keeps the last video time in an atomic that LastFrameUs reads.
 */
#include "file_player.h"

#include "recording/FileType.h"
#include "recording/PlayTime.h"

#include <stdexcept>

namespace orx {

FilePlayer::FilePlayer(const std::string &path)
{
    const FileClass fc = ClassifyFileName(path, kSubTypeDefault, false);
    // Stays 1 on the by-name path, which reports no channel count.
    int32_t channels = 1;
    // Older recordings open by name; ASF recordings by their content.
    m_handle = fc.known ? QL_OpenFileDecoder(path.c_str(), 0) : QL_OpenFileDecoderEx(path.c_str(), &channels);
    if (!m_handle)
        throw std::runtime_error("cannot open \"" + path + "\" as a recording" +
                                 (fc.known ? " (it holds no frames of its older recording type)" : ""));
    m_nChannels = channels;
    int32_t type = 0, subType = 0;
    if (QL_GetFileType(m_handle, &type, &subType) != 1 || (type != kFileTypeAsf && !fc.known)) {
        // A throwing constructor runs no destructor, so the handle is closed here.
        QL_CloseFileDecoder(m_handle);
        throw std::runtime_error("\"" + path + "\" is not an ASF recording");
    }
    QL_GetFileTimeRange(m_handle, &m_start, &m_end, nullptr);
    m_nLengthSeconds = QL_GetFileHeadInfo(m_handle, 4);
    QL_SetFrameCallBack(m_handle, this, &FilePlayer::OnFrame);
}

FilePlayer::~FilePlayer()
{
    QL_FileStopPlay(m_handle);
    QL_CloseFileDecoder(m_handle);
}

double FilePlayer::LengthSeconds() const { return m_nLengthSeconds; }

bool FilePlayer::Seek(double seconds)
{
    // Written as !(seconds >= 0) so that NaN is rejected along with negatives.
    if (!(seconds >= 0))
        return false;
    // Whole seconds only: 12.7 moves to the start plus 12 s.
    const PlayTime t = PlayTimeFromSeconds(PlayTimeToSeconds(m_start) + static_cast<int64_t>(seconds));
    return QL_SetFilePlayTimePos(m_handle, &t, 0) == 1;
}

void FilePlayer::OnFrame(void *user, const void *info, const char *, uint32_t channelWord, uint32_t tagBase)
{
    // Side data and audio carry times too; the pictures are what is shown. A
    // type 4 key frame also reports its information block (bit 24 clear).
    if ((channelWord >> 24) != 1)
        return;
    // Key pictures and other pictures both count; both tags are compared without their low byte.
    const uint32_t videoBase = QL_TAG_VIDEO_KEY & 0xFFFFFF00u;
    const uint32_t otherBase = QL_TAG_VIDEO & 0xFFFFFF00u;
    if (!info || (tagBase != videoBase && tagBase != otherBase))
        return;
    const auto *t = static_cast<const PlayTime *>(info);
    auto *self = static_cast<FilePlayer *>(user);
    self->m_nLastFrameUs = PlayTimeToSeconds(*t) * 1000000 + t->usec_low;
}

} // namespace orx
