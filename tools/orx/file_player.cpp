#include "file_player.h"

#include <ctime>
#include <stdexcept>

namespace orx {

int64_t PlayTimeSeconds(const PlayTime &t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<int64_t>(timegm(&tm));
}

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

double FilePlayer::LengthSeconds() const { return double(PlayTimeSeconds(m_end) - PlayTimeSeconds(m_start)); }

bool FilePlayer::Seek(double seconds)
{
    if (!(seconds >= 0))
        return false;
    const int64_t whole = static_cast<int64_t>(seconds);
    const std::time_t at = static_cast<std::time_t>(PlayTimeSeconds(m_start) + whole);
    std::tm tm{};
    gmtime_r(&at, &tm);
    PlayTime t{};
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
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
    self->m_nLastFrameUs = PlayTimeSeconds(*t) * 1000000 + t->usec_low;
}

} // namespace orx
