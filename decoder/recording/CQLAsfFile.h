// CQLAsfFile: the library's one reader of recording files. Opens a recording through
// libasf, works out its start, end, length and channel from the folder and file
// names (else from the times stored in the file), and hands out its frames as
// MediaFrames: 16-byte header (tag, payload length + 8, time stamp in microseconds)
// and payload. Seeks by time and steps through key frames.
//
// Threading: a reader is used by one thread at a time (its owner). Every libasf
// call is made under the library lock, held for whole multi-frame loops.
//
// Buffers: every read takes the capacity of the caller's buffer. A frame that does
// not fit is skipped (counted, trace line) and the read returns kReadTooLarge with
// length 0; nothing is written past the buffer and the next read goes on after it.
#ifndef ORX_RECORDING_QL_ASF_FILE_H
#define ORX_RECORDING_QL_ASF_FILE_H

#include "asf/asf.h"
#include "recording/MediaFrame.h"
#include "recording/PlayTime.h"

#include "ql/window.h"

#include <cstddef>
#include <cstdint>

class CQLAsfFile {
public:
    static constexpr int kReadTooLarge = -1;
    static constexpr size_t kWorkBufferSize = 3145728; // the first key frame is read into this at open

    CQLAsfFile();
    ~CQLAsfFile();
    CQLAsfFile(const CQLAsfFile &) = delete;
    CQLAsfFile &operator=(const CQLAsfFile &) = delete;

    // channelCount: in and out; channelOut may be null. 1 or 0.
    int Open(const char *name, int *channelCount, int *channelOut);
    // Older recording types: classified and timed by name; the file must exist and
    // be readable, its content is not read here. 1 or 0.
    int OpenForInfo(const char *name, int channel);
    // An older recording's times and length as its content gives them (for names
    // that hold none, or when the content is longer than the name says).
    void SetContentTimes(const PlayTime &start, const PlayTime &end, int lengthSeconds);
    int Close();
    // The report of an opened file (wParam = length in seconds, lParam = 0) goes here.
    void SetReportTarget(QL_HWND window, uint32_t message);

    // 1 with a MediaFrame in buffer, 0 at the end.
    int ReadFrame(uint8_t *buffer, size_t capacity, int *length);
    // As ReadFrame with the payload alone in buffer. At the end length is the
    // position in seconds.
    int ReadPayload(uint8_t *buffer, size_t capacity, int *length, FrameType *tag, int64_t *timestampUs);
    // 1 with the n-th next video key frame, 2 when 100 frames held none, 0 at the end.
    int ReadNextKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n);
    // The same, stepping backward through the key frames.
    int ReadPrevKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n);
    // n = 0: the next audio frame; otherwise 1.5 x n seconds further on, ten audio
    // frames back to back. 1, or 0 at the end.
    int ReadAudioFrames(uint8_t *buffer, size_t capacity, int *length, int n);

    int Rewind();
    int SeekToEnd();
    int SeekMs(int64_t offsetMs);
    int SeekSecond(int64_t seconds);
    int SeekToTime(const PlayTime &time);
    int SeekToTimeChecked(const PlayTime &time);
    // start, end: out; frameRate may be null. 0 when not open.
    int GetTimeRange(PlayTime *start, PlayTime *end, int *frameRate) const;

    int GetLength() const { return m_nLength; }
    int GetPosition() const { return m_nPosSeconds; }
    int64_t GetPositionMs() const { return m_nPosMs; }
    int GetChannel() const { return m_nChannel; }
    int GetChannelCount() const { return m_nChannelCount; }
    int GetFrameInterval() const { return m_nFrameInterval; }
    int GetFileType() const { return m_nFileType; }
    int GetSubType() const { return m_nSubType; }
    int IsEnd() const { return m_bEnd; }
    int IsOpen() const { return m_bOpen; }
    int IsLengthUnknown() const { return m_bLengthUnknown; }
    int IsInRange(int64_t seconds) const { return seconds >= 0 && seconds <= m_nLengthAtOpen ? 1 : 0; }
    const char *GetFileName() const { return m_szFileName; }
    const ASF_FILE_INFO &GetFileInfo() const { return m_info; }
    // Frames skipped because they did not fit the caller's buffer.
    uint64_t GetOversizedFrames() const { return m_nOversized; }
    // True when the last ReadFrame or ReadPayload ended on a failure to read the
    // file (a file cut short, a read error) rather than at its end.
    bool ReadFailed() const { return m_bReadFailed; }
    // True when the opened file was cut short: it holds less than its header
    // states, and its frames end where the file ends.
    bool IsCutShort() const { return m_bCutShort; }

    // Start, end and frame interval of an older recording from its name alone; no
    // file is opened. ".car" succeeds without writing. 1 or 0.
    static int AnalyFileRate(const char *name, PlayTime *start, PlayTime *end, int *intervalMs);

private:
    // SeekMs within the length, where the last seconds may hold no frame.
    int SeekInLength(int64_t offsetMs);
    enum class Delivery { Delivered, TooLarge };

    // Closes and returns to the state of a new reader (the report target stays).
    void resetForOpen();
    // Closes what is open, then creates the reader and reads the file information;
    // false (no reader left) when either fails.
    bool openReader(const char *name);
    int failRead(int *length, int positionSeconds);
    // One frame with its media-frame header: 1 and the length written, or
    // kReadTooLarge (length 0) when it does not fit.
    int deliverWithHeader(ASF_FRAME &frame, FrameType tag, uint8_t *buffer, size_t capacity, int *length);
    // The n-th key frame forward (direction +1) or backward (-1) from the position.
    int readKeyFrame(uint8_t *buffer, size_t capacity, int *length, int n, int direction);
    FrameType tagOf(const ASF_FRAME &frame) const;
    int64_t stamp(const ASF_FRAME &frame);
    Delivery deliver(ASF_FRAME &frame, FrameType tag, uint8_t *out, size_t capacity, bool withHeader,
                     int64_t *timestampUs);
    void workOutTimes();
    void postReport();
    void destroyReader();

    int m_bEnd = 0;
    int m_bOpen = 0;
    int m_nLengthAtOpen = 0;
    int m_nFrameInterval = 40;
    char m_szFileName[512] = {};
    int m_nFileType = 6;
    int m_nSubType = 10;
    int m_nInfoChannel = 0;
    QL_HWND m_hReportWnd = nullptr;
    uint32_t m_nReportMsg = 0;
    int m_nChannelCount = 4;
    PlayTime m_tStart{}; // its microsecond part carries the position in whole seconds
    PlayTime m_tEnd{};
    int m_nLength = 0;
    int m_nPosSeconds = 0;
    ASF_READER m_hReader = nullptr;
    ASF_FILE_INFO m_info{};
    int m_nChannel = -1;
    int m_bLengthUnknown = 0;
    int64_t m_nPosMs = 0;
    int m_bSideData = 1;
    int64_t m_nTimeBase = 0; // microseconds
    bool m_bTimeBaseSet = false;
    uint64_t m_nOversized = 0;
    bool m_bReadFailed = false;
    bool m_bCutShort = false;
};

#endif
