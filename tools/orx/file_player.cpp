#include "file_player.h"

#include "recording/PlayTime.h"

#include <stdexcept>

namespace orx {

FilePlayer::FilePlayer(const std::string &path)
{
    int32_t channels = 1;
    m_handle = QL_OpenFileDecoderEx(path.c_str(), &channels);
    if (!m_handle)
        throw std::runtime_error("cannot open \"" + path + "\" as a recording");
    m_nChannels = channels;
    int32_t type = 0, subType = 0;
    if (QL_GetFileType(m_handle, &type, &subType) != 1 || type != 6) {
        QL_CloseFileDecoder(m_handle);
        throw std::runtime_error("\"" + path + "\" is not an ASF recording");
    }
    QL_GetFileTimeRange(m_handle, &m_start, &m_end, nullptr);
    QL_SetFrameCallBack(m_handle, this, &FilePlayer::OnFrame);
}

FilePlayer::~FilePlayer()
{
    QL_FileStopPlay(m_handle);
    QL_CloseFileDecoder(m_handle);
}

double FilePlayer::LengthSeconds() const { return double(PlayTimeToSeconds(m_end) - PlayTimeToSeconds(m_start)); }

bool FilePlayer::Seek(double seconds)
{
    if (!(seconds >= 0))
        return false;
    const PlayTime t = PlayTimeFromSeconds(PlayTimeToSeconds(m_start) + static_cast<int64_t>(seconds));
    return QL_SetFilePlayTimePos(m_handle, &t, 0) == 1;
}

void FilePlayer::OnFrame(void *user, const void *info, const char *, uint32_t, uint32_t tagBase)
{
    // Side data and audio carry times too; the pictures are what is shown.
    const uint32_t videoBase = QL_TAG_VIDEO_KEY & 0xFFFFFF00u;
    const uint32_t otherBase = QL_TAG_VIDEO & 0xFFFFFF00u;
    if (!info || (tagBase != videoBase && tagBase != otherBase))
        return;
    const auto *t = static_cast<const PlayTime *>(info);
    auto *self = static_cast<FilePlayer *>(user);
    self->m_nLastFrameUs = PlayTimeToSeconds(*t) * 1000000 + t->usec_low;
}

} // namespace orx
