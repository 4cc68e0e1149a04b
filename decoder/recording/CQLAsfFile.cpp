/*
 * Wraps an ASF reader handle for one recording. It opens the file, works out its start, end and
 * length, reads frames in several ways (every frame, payloads, key frames forward or back, bursts
 * of audio) and seeks by milliseconds, seconds or play time. Every call into the ASF library is
 * made under the shared recursive library lock. Time stamps count from a time base set by the
 * first frame delivered after an open; Open gets it by reading the first video key frame and
 * rewinding. Older recordings are only checked as readable and described from their names.
 */
#include "recording/CQLAsfFile.h"

#include "recording/FileType.h"
#include "support/LibraryLock.h"
#include "recording/RecordingName.h"

#include "ql/platform.h"

#include <cstring>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// When more than this many reads find no key frame, readKeyFrame returns 2 instead of going on.
constexpr int kKeySearchLimit = 100; // frames read without a key frame before giving up
// With a non-zero n, ReadAudioFrames jumps n x 1500 ms from the current position, then collects up
// to ten audio frames.
constexpr int kAudioFramesPerJump = 10;
constexpr int64_t kAudioJumpMs = 1500;

// Times of a damaged file may be anything: stamp arithmetic saturates instead of
// overflowing.
int64_t saturate(__int128 v)
{
    if (v > INT64_MAX) return INT64_MAX;
    if (v < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(v);
}

int clampToInt(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
}

void copyName(char (&dst)[512], const char *src)
{
    // Copies at most 511 characters and always terminates, so a longer name is cut short rather
    // than overrunning m_szFileName.
    const size_t n = strnlen(src, sizeof dst - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

CQLAsfFile::CQLAsfFile() = default;

CQLAsfFile::~CQLAsfFile() { Close(); }

void CQLAsfFile::destroyReader()
{
    // The lock is recursive, so Close and the destructor may free the handle whether or not the
    // caller already holds it.
    Guard lock(ql::LibraryLock());
    if (m_hReader) ASF_DestroyReader(m_hReader);
    m_hReader = nullptr;
}

int CQLAsfFile::Close()
{
    destroyReader();
    m_bOpen = 0;
    // Close always returns 1. The handle is null afterwards, so later reads take their no-reader
    // branch.
    return 1;
}

void CQLAsfFile::SetReportTarget(QL_HWND window, uint32_t message)
{
    m_hReportWnd = window;
    m_nReportMsg = message;
}

void CQLAsfFile::postReport()
{
    // The message carries the length in seconds as its first parameter. Nothing is posted until
    // SetReportTarget gives a window.
    if (m_hReportWnd) ql_post_message(m_hReportWnd, m_nReportMsg, m_nLength, 0);
}

void CQLAsfFile::resetForOpen()
{
    // Every open starts from a closed reader with a 40 ms interval and no time base, so the next
    // delivered frame sets a fresh base.
    Close();
    m_bEnd = 0;
    m_nPosSeconds = 0;
    m_nPosMs = 0;
    m_nFileType = kFileTypeAsf;
    m_nSubType = kSubTypeDefault;
    m_nFrameInterval = 40;
    m_bTimeBaseSet = false;
    m_nTimeBase = 0;
    m_bReadFailed = false;
    m_bCutShort = false;
}

bool CQLAsfFile::openReader(const char *name)
{
    resetForOpen();
    Guard lock(ql::LibraryLock());
    ASF_LibInit();
    // After a failed create the handle is nulled, so destroyReader and the readers never use what
    // the library left in it.
    if (ASF_CreateReader(&m_hReader, name) != ASF_OK) {
        m_hReader = nullptr;
        return false;
    }
    if (ASF_ReadFileInfo(m_hReader, &m_info) != ASF_OK) {
        destroyReader();
        return false;
    }
    // Cut short only when the library reports exactly 1.
    m_bCutShort = ASF_IsCutShort(m_hReader) == 1;
    return true;
}

int CQLAsfFile::Open(const char *name, int *channelCount, int *channelOut)
{
    // Names shorter than four characters are refused before the library is touched.
    if (!name || std::strlen(name) < 4) return 0;
    // Held across openReader, ReadNextKeyFrame and Rewind, which take the same recursive lock
    // again.
    Guard lock(ql::LibraryLock());
    if (!openReader(name)) return 0;
    {
        // The first video key frame sets the time base.
        std::unique_ptr<uint8_t[]> work(new uint8_t[kWorkBufferSize]);
        int length = 0;
        // Stamping this key frame fixes m_nTimeBase, which workOutTimes needs; Rewind moves
        // reading back but keeps the base. If no key frame is delivered, the base stays unset and
        // the length counts from zero.
        ReadNextKeyFrame(work.get(), kWorkBufferSize, &length, 1);
        Rewind();
    }
    copyName(m_szFileName, name);
    workOutTimes();
    if (channelOut) *channelOut = m_nChannel;
    m_bOpen = 1;
    m_nLengthAtOpen = m_nLength;
    // Types 1, 5 and 6 force one channel, and 2, 3 and 4 force four. Any other type takes the
    // caller's count, or keeps the current one when none is given. The chosen count is written
    // back.
    switch (m_nFileType) {
    case 1: case 5: case 6: m_nChannelCount = 1; break;
    case 2: case 3: case 4: m_nChannelCount = 4; break;
    default: m_nChannelCount = channelCount ? *channelCount : m_nChannelCount; break;
    }
    if (channelCount) *channelCount = m_nChannelCount;
    postReport();
    return 1;
}

void CQLAsfFile::workOutTimes()
{
    // Example: a last time of 00:10:05 is 605 s; a time base of 3,500,000 us gives 3 whole
    // seconds, so the length is 605 - 3 + 2 = 604. A result of zero or less marks the length
    // unknown.
    const int64_t last = (static_cast<int64_t>(m_info.last_hour) * 60 + m_info.last_minute) * 60 + m_info.last_second;
    int64_t length = last - (m_bTimeBaseSet ? m_nTimeBase / 1000000 : 0) + 2;
    m_bLengthUnknown = 0;
    if (length <= 0) {
        length = 0;
        m_bLengthUnknown = 1;
    }
    m_nLength = length > INT32_MAX ? INT32_MAX : static_cast<int>(length);
    const StoredStart stored{m_info.start_year, m_info.start_month, m_info.start_day,
                             m_info.start_hour, m_info.start_minute, m_info.start_second};
    // Start and channel come from the name together with the stored start; the end is the start
    // plus the length.
    StartFromPath(m_szFileName, stored, &m_tStart, &m_nChannel);
    m_tEnd = PlayTimeFromSeconds(PlayTimeToSeconds(m_tStart) + m_nLength);
}

// An older recording is not an ASF file: its content is the frame sequence of
// its live stream type, read by the file engine's own reader. Here the file need
// only be readable; type, sub-type, interval and times come from the name.
int CQLAsfFile::OpenForInfo(const char *name, int channel)
{
    if (!name) return 0;
    resetForOpen();
    {
        // The file is opened only to check that it is a regular file. It is closed at once and
        // never read here.
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        struct stat st {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
        if (!regular) return 0;
    }
    copyName(m_szFileName, name);
    m_nInfoChannel = channel;
    const FileClass fc = ClassifyFileName(m_szFileName, m_nSubType, false);
    NameTimes times{};
    const bool timed = fc.layout != NameLayout::None;
    // Unknown names fail, and names with a time layout must also parse for the given channel.
    // Names without a layout open with length 0, marked unknown.
    if (!fc.known || (timed && !ParseOldName(m_szFileName, fc.layout, m_nInfoChannel, &times))) return 0;
    m_nFileType = fc.fileType;
    m_nSubType = fc.subType;
    m_nChannel = channel;
    m_tStart = PlayTime{};
    m_tEnd = PlayTime{};
    m_nLength = 0;
    m_bLengthUnknown = 1;
    if (timed) {
        m_nFrameInterval = times.frameIntervalMs;
        PlayTime *records[2] = {&m_tStart, &m_tEnd};
        const int *values[2] = {times.start, times.end};
        for (int r = 0; r < 2; ++r) {
            *records[r] = PlayTime{values[r][0], values[r][1], values[r][2], values[r][3], values[r][4], values[r][5], 0, 0};
        }
        // The end may lie on the next day (the parse has advanced its date).
        int64_t length = ((times.end[3] - times.start[3]) * 60 + times.end[4] - times.start[4]) * 60 + times.end[5] -
                         times.start[5];
        // Example: start 23:59:50 and end 00:00:10 give -86380, and adding 86400 makes 20 seconds.
        if (length < 0) length += 86400;
        m_nLength = static_cast<int>(length);
        m_bLengthUnknown = 0;
    }
    m_bOpen = 1;
    m_nLengthAtOpen = m_nLength;
    postReport();
    return 1;
}

void CQLAsfFile::SetContentTimes(const PlayTime &start, const PlayTime &end, int lengthSeconds)
{
    m_tStart = start;
    m_tEnd = end;
    // Negative lengths become 0, and the length then counts as known even when it is 0.
    m_nLength = lengthSeconds < 0 ? 0 : lengthSeconds;
    m_nLengthAtOpen = m_nLength;
    m_bLengthUnknown = 0;
}

int CQLAsfFile::AnalyFileRate(const char *name, PlayTime *start, PlayTime *end, int *intervalMs)
{
    if (!name || !start || !end) return 0;
    // The scratch object is used only for its name buffer, sub-type and info channel; no file is
    // opened. A known name with no time layout returns 1 and leaves start, end and the interval
    // unset.
    auto reader = std::make_unique<CQLAsfFile>();
    copyName(reader->m_szFileName, name);
    const FileClass fc = ClassifyFileName(reader->m_szFileName, reader->m_nSubType, true);
    if (!fc.known) return 0;
    if (fc.layout == NameLayout::None) return 1;
    NameTimes times{};
    if (!ParseOldName(reader->m_szFileName, fc.layout, reader->m_nInfoChannel, &times)) return 0;
    int32_t *fields[2][6] = {{&start->year, &start->month, &start->day, &start->hour, &start->minute, &start->second},
                             {&end->year, &end->month, &end->day, &end->hour, &end->minute, &end->second}};
    for (int i = 0; i < 6; ++i) {
        *fields[0][i] = times.start[i];
        *fields[1][i] = times.end[i];
    }
    if (intervalMs) *intervalMs = times.frameIntervalMs;
    return 1;
}

FrameType CQLAsfFile::tagOf(const ASF_FRAME &frame) const
{
    // Streams are matched by number against the file info. A video frame is a key frame only when
    // key_frame is exactly 1.
    if (frame.stream_number == m_info.video_stream) return frame.key_frame == 1 ? kFrameVideoKey : kFrameVideo;
    if (frame.stream_number == m_info.audio_stream) return kFrameAudio;
    if (frame.stream_number == m_info.binary_stream) return kFrameSideData;
    return kFrameUnknown;
}

int64_t CQLAsfFile::stamp(const ASF_FRAME &frame)
{
    if (!m_bTimeBaseSet) {
        // The base is set one millisecond before the first stamped frame, so that frame stamps
        // 1000 us and later ones count from it. A frame timed before the base stamps negative.
        m_nTimeBase = saturate((static_cast<__int128>(frame.time_ms) - 1) * 1000);
        m_bTimeBaseSet = true;
    }
    return saturate(static_cast<__int128>(frame.time_ms) * 1000 - m_nTimeBase);
}

CQLAsfFile::Delivery CQLAsfFile::deliver(ASF_FRAME &frame, FrameType tag, uint8_t *out, size_t capacity,
                                         bool withHeader, int64_t *timestampUs)
{
    const size_t header = withHeader ? kMediaFrameHeaderSize : 0;
    // The frame must also leave room to add 8 within 32 bits. A refused frame is counted and
    // freed, and the position is left as it was.
    if (!out || capacity < header || frame.size > capacity - header || frame.size > UINT32_MAX - 8) {
        ++m_nOversized;
        ql_trace("CQLAsfFile: a frame of %u bytes does not fit a buffer of %zu bytes; skipped", frame.size, capacity);
        ASF_FreeFrame(m_hReader, &frame);
        return Delivery::TooLarge;
    }
    const int64_t ts = stamp(frame);
    m_nPosSeconds = clampToInt(ts / 1000000);
    m_nPosMs = ts / 1000;
    SetPlayTimeMicroseconds(&m_tStart, m_nPosSeconds);
    if (withHeader) WriteMediaFrameHeader(out, tag, frame.size, ts);
    if (frame.size) std::memcpy(out + header, frame.data, frame.size);
    if (timestampUs) *timestampUs = ts;
    // Every path through deliver frees the frame, so callers must not free it again.
    ASF_FreeFrame(m_hReader, &frame);
    return Delivery::Delivered;
}

int CQLAsfFile::deliverWithHeader(ASF_FRAME &frame, FrameType tag, uint8_t *buffer, size_t capacity, int *length)
{
    // The size is copied first because deliver frees the frame. The length returned counts header
    // plus payload.
    const uint32_t size = frame.size;
    if (deliver(frame, tag, buffer, capacity, true, nullptr) == Delivery::TooLarge) {
        if (length) *length = 0;
        return kReadTooLarge;
    }
    if (length) *length = static_cast<int>(size + kMediaFrameHeaderSize);
    return 1;
}

int CQLAsfFile::failRead(int *length, int positionSeconds)
{
    // Shared failure exit: it sets the position to the given second, marks the end, zeroes the
    // length and returns 0.
    m_nPosSeconds = positionSeconds;
    m_bEnd = 1;
    if (length) *length = 0;
    return 0;
}

int CQLAsfFile::ReadFrame(uint8_t *buffer, size_t capacity, int *length)
{
    // With no reader the position moves to the length, but the end flag is not set.
    if (!m_hReader) {
        m_nPosSeconds = m_nLength;
        if (length) *length = 0;
        return 0;
    }
    Guard lock(ql::LibraryLock());
    for (;;) {
        ASF_FRAME frame{};
        const int rc = ASF_ReadFrame(m_hReader, &frame);
        // Only negative codes count as a failed read; any other code that is not ASF_OK still ends
        // reading through failRead.
        m_bReadFailed = rc < 0;
        if (rc != ASF_OK) {
            ASF_FreeFrame(m_hReader, &frame);
            return failRead(length, m_nLength);
        }
        const FrameType tag = tagOf(frame);
        // Side-data frames are skipped unless m_bSideData is set, and the loop reads on until
        // another kind arrives or reading fails.
        if (tag == kFrameSideData && !m_bSideData) {
            ASF_FreeFrame(m_hReader, &frame);
            continue;
        }
        return deliverWithHeader(frame, tag, buffer, capacity, length);
    }
}

int CQLAsfFile::ReadPayload(uint8_t *buffer, size_t capacity, int *length, FrameType *tag, int64_t *timestampUs)
{
    if (!m_hReader) {
        m_nPosSeconds = m_nLength;
        if (length) *length = 0;
        return 0;
    }
    Guard lock(ql::LibraryLock());
    ASF_FRAME frame{};
    const int rc = ASF_ReadFrame(m_hReader, &frame);
    m_bReadFailed = rc < 0;
    if (rc != ASF_OK) {
        ASF_FreeFrame(m_hReader, &frame);
        failRead(length, m_nLength);
        // Unlike ReadFrame, a failed payload read reports the position (the length in seconds)
        // through *length.
        if (length) *length = m_nPosSeconds;
        return 0;
    }
    const FrameType t = tagOf(frame);
    const uint32_t size = frame.size;
    // Payloads carry no header; their stamp goes out through timestampUs instead.
    if (deliver(frame, t, buffer, capacity, false, timestampUs) == Delivery::TooLarge) {
        if (length) *length = 0;
        return kReadTooLarge;
    }
    if (tag) *tag = t;
    if (length) *length = static_cast<int>(size);
    return 1;
}

int CQLAsfFile::ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n)
{
    return readKeyFrame(buffer, capacity, length, n, +1);
}

int CQLAsfFile::ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n)
{
    return readKeyFrame(buffer, capacity, length, n, -1);
}

int CQLAsfFile::readKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n, int direction)
{
    // Running off either end leaves the position at that end.
    const int endSeconds = direction > 0 ? m_nLength : 0;
    if (!m_hReader) {
        m_nPosSeconds = endSeconds;
        if (length) *length = 0;
        return 0;
    }
    // The nth key frame found is delivered and earlier ones are freed: n 3 skips two key frames.
    if (n < 1) n = 1;
    Guard lock(ql::LibraryLock());
    int found = 0;
    for (int read = 1;; ++read) {
        if (read > kKeySearchLimit && found == 0) return 2;
        ASF_FRAME frame{};
        // Backward reading steps from key frame to key frame in the library; forward reading takes
        // every frame and filters.
        const int result = direction > 0 ? ASF_ReadFrame(m_hReader, &frame)
                                         : ASF_StepKeyFrame(m_hReader, &frame, -1);
        if (result != ASF_OK) {
            ASF_FreeFrame(m_hReader, &frame);
            return failRead(length, endSeconds);
        }
        if (tagOf(frame) != kFrameVideoKey || ++found < n) {
            ASF_FreeFrame(m_hReader, &frame);
            continue;
        }
        return deliverWithHeader(frame, kFrameVideoKey, buffer, capacity, length);
    }
}

int CQLAsfFile::ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int n)
{
    if (!m_hReader) {
        m_nPosSeconds = m_nLength;
        if (length) *length = 0;
        return 0;
    }
    int written = 0;
    if (length) *length = 0;
    // Example: m_nPosMs 4000 with n -2 seeks to 1000 ms. A failed seek, including one to a
    // negative target, ends reading with the position at 0.
    if (n != 0 && !SeekMs(m_nPosMs + static_cast<int64_t>(n) * kAudioJumpMs)) {
        m_nPosSeconds = 0;
        m_bEnd = 1;
        return 0;
    }
    // With n 0, only one audio frame is read from where reading stands.
    const int wanted = n != 0 ? kAudioFramesPerJump : 1;
    Guard lock(ql::LibraryLock());
    for (int collected = 0; collected < wanted;) {
        ASF_FRAME frame{};
        if (ASF_ReadFrame(m_hReader, &frame) != ASF_OK) {
            ASF_FreeFrame(m_hReader, &frame);
            return failRead(length, m_nLength);
        }
        if (tagOf(frame) != kFrameAudio) {
            ASF_FreeFrame(m_hReader, &frame);
            continue;
        }
        const uint32_t size = frame.size;
        const size_t used = static_cast<size_t>(written);
        const size_t room = capacity > used ? capacity - used : 0;
        // Each frame goes into the room left after those already written, with its own header.
        if (deliver(frame, kFrameAudio, buffer ? buffer + used : nullptr, room, true, nullptr) == Delivery::TooLarge) {
            // A frame that does not fit after at least one was collected ends the burst with
            // success and the frames so far; the oversized frame is dropped.
            if (collected > 0) break;
            return kReadTooLarge;
        }
        written += static_cast<int>(size + kMediaFrameHeaderSize);
        ++collected;
        if (length) *length = written;
    }
    return 1;
}

int CQLAsfFile::Rewind()
{
    if (!m_hReader) return 0;
    Guard lock(ql::LibraryLock());
    const int r = ASF_SeekFrame(m_hReader, 0);
    // The position is reset even when the seek fails.
    m_nPosMs = 0;
    m_nPosSeconds = 0;
    return r == ASF_OK ? 1 : 0;
}

int CQLAsfFile::SeekToEnd()
{
    if (!m_hReader) return 0;
    Guard lock(ql::LibraryLock());
    const int r = ASF_SeekToEnd(m_hReader);
    // Set to the length whatever the seek returns; m_nPosSeconds is left unchanged.
    m_nPosMs = static_cast<int64_t>(m_nLength) * 1000;
    return r == ASF_OK ? 1 : 0;
}

int CQLAsfFile::SeekMs(int64_t offsetMs)
{
    if (offsetMs < 0 || !m_hReader) return 0;
    Guard lock(ql::LibraryLock());
    // Offset 0 seeks to library position 0 directly. Other offsets are shifted by the time base in
    // ms: a base of 3,500,000 us with offset 2000 seeks to 5500.
    if (offsetMs == 0) return ASF_SeekFrame(m_hReader, 0) == ASF_OK ? 1 : 0;
    const int64_t base = m_bTimeBaseSet ? m_nTimeBase / 1000 : 0;
    return ASF_SeekFrame(m_hReader, saturate(static_cast<__int128>(base) + offsetMs)) == ASF_OK ? 1 : 0;
}

int CQLAsfFile::SeekSecond(int64_t seconds)
{
    // Accepts 0 up to the length, inclusive.
    if (seconds < 0 || seconds > m_nLength) return 0;
    return SeekInLength(seconds * 1000);
}

// The length runs up to two seconds past the last picture (it counts whole
// seconds and adds two), so a second inside the length can lie after every
// frame; it is played from the last key frame.
int CQLAsfFile::SeekInLength(int64_t offsetMs)
{
    constexpr int64_t kTailMs = 3000;
    // It tries the offset, then each whole second back, at most 3 s back and never below 0: offset
    // 5000 tries 5000, 4000, 3000 and 2000.
    for (int64_t ms = offsetMs; ms >= 0 && offsetMs - ms <= kTailMs; ms -= 1000)
        if (SeekMs(ms)) return 1;
    return 0;
}

int CQLAsfFile::SeekToTime(const PlayTime &time)
{
    Guard lock(ql::LibraryLock());
    const int64_t seconds = PlayTimeToSeconds(time) - PlayTimeToSeconds(m_tStart);
    if (seconds < 0 || seconds > m_nLength) return 0;
    // m_nPosMs is set before seeking and kept even if every seek fails.
    m_nPosMs = seconds * 1000;
    return SeekInLength(seconds * 1000);
}

int CQLAsfFile::SeekToTimeChecked(const PlayTime &time)
{
    // Only ASF files with a positive length, and only times from start to end inclusive.
    if (m_nFileType != kFileTypeAsf || m_nLength <= 0) return 0;
    if (ComparePlayTime(time, m_tStart) < 0 || ComparePlayTime(time, m_tEnd) > 0) return 0;
    return SeekToTime(time);
}

int CQLAsfFile::GetTimeRange(PlayTime *start, PlayTime *end, int *frameRate) const
{
    if (!m_bOpen) return 0;
    if (start) *start = m_tStart;
    if (end) *end = m_tEnd;
    // Frames per second by integer division: 40 ms gives 25. A zero interval leaves *frameRate
    // untouched.
    if (frameRate && m_nFrameInterval != 0) *frameRate = 1000 / m_nFrameInterval;
    return 1;
}
