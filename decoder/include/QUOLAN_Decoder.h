/* QUOLAN_Decoder: reading, playing and converting vehicle recorder recordings.
 *
 * A flat C interface. Functions return an int32_t that is 1 on success and 0 on
 * failure unless their comment says otherwise; opening functions return a new
 * opaque handle or NULL. A NULL handle, a pointer this library never handed out
 * (or one already closed), a handle without the engine a call needs, and an
 * argument outside its stated range all give 0 (or NULL) and change nothing.
 *
 * Handles
 *   QL_HDECODER      decoder handle. Holds exactly one engine: a file engine
 *                    (QL_OpenFileDecoder*), a stream engine (QL_OpenDecoder) or a
 *                    multi-file engine (QL_OpenMulFileDecoder*, QL_InitMulFileDecoder).
 *                    Closed by QL_CloseDecoder or QL_CloseFileDecoder.
 *   QL_HAVI          AVI conversion job (QL_OpenAviHandle / QL_CloseAviHandle).
 *   QL_HCAPTURE      one-shot still-image decoder (QL_CreateCapture; consumed by
 *                    QL_DecoderIFrameToRBG, which always destroys it).
 *   QL_HAUDIOCAPTURE microphone capture (QL_OpenAudioCapture / QL_CloseAudioCapture).
 *   QL_HINDEXJOB     background index job (QL_StartCreateFileIndex / QL_StopCreateFileIndex).
 *   QL_HWND          a window of the platform layer: a target of posted messages and
 *                    a surface pictures are presented into.
 * Closing a handle twice, or closing one that was never issued, is harmless (0).
 *
 * Threading
 *   - Every function may be called from any application thread. Calls on
 *     different handles never need outside locking. Calls on the same handle
 *     should come from one thread at a time (the stream engine's pushes, start
 *     and stop are serialised inside; the plain setters are not).
 *   - Never close a handle while another thread is still inside a call on it, and
 *     never call into the library from inside one of its callbacks on the same
 *     handle's close path.
 *   - Each engine runs threads of its own: one decode thread per channel decoder,
 *     a control thread per multi-file engine, a feeder thread per ASF file engine,
 *     a worker per index job and per AVI conversion, the audio device threads.
 *   - Callbacks run on library threads, never on the caller's thread, except where
 *     stated below. They must return quickly and must not block:
 *       FrameInfoCallback, BinaryFrameCallback   the channel's decode thread
 *                                                (multi-file: the master channel's)
 *       DrawCallback                             the thread presenting the picture
 *                                                (the channel's decode thread)
 *       FilePlayInfoCallback                     the file engine's own thread (feeder or timer)
 *       SourceBufferCallback                     the thread draining the source buffer
 *       AlarmTransportCallback, AvAnalysisCallback  the thread pushing the data
 *                                                (inside QL_InputDataToDecodeBuffer)
 *       IndexListCallback                        the caller's thread, inside
 *                                                QL_ShowIndexList (synchronous)
 *   - Play information is posted to the registered window (ql_post_message of the
 *     platform layer); posting never waits for the application.
 *   - The library lock is process-wide and is never held while a callback runs.
 *
 * Lifecycle
 *   - Loading the library maps its two bitmap fonts and creates the library lock;
 *     unloading releases them. Nothing runs between calls except the threads of
 *     open objects.
 *   - Stream engine: QL_OpenDecoder -> QL_StartDecode -> pushes -> QL_StopDecode
 *     (start/stop any number of times) -> QL_CloseDecoder.
 *   - File engine: QL_OpenFileDecoder[Ex] -> QL_FileStartPlay[Ex] -> control calls ->
 *     QL_FileStopPlay[Ex] -> QL_CloseFileDecoder.
 *   - Multi-file engine: QL_InitMulFileDecoder -> QL_OpenMulFile (or
 *     QL_OpenMulFileDecoder[Ex]) -> QL_MulFileStartPlay -> control calls ->
 *     QL_MulFileStopPlay -> QL_CloseFileDecoder.
 *   - Closing a handle stops and joins every thread of its engine before it
 *     returns; no callback of that handle runs after its close returns.
 *   - Buffers the caller passes in stay the caller's; the library copies what it
 *     keeps. Pointers the library passes to callbacks are valid only during the call,
 *     except the end record posted by a file engine, valid while its handle lives.
 */
#ifndef QUOLAN_DECODER_H
#define QUOLAN_DECODER_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QL_API __attribute__((visibility("default")))
#else
#define QL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- handles */

typedef struct ql_window *QL_HWND;
typedef struct CDecoderHanlde *QL_HDECODER;
typedef struct CAvi *QL_HAVI;
typedef struct CCaptureRBGImage *QL_HCAPTURE;
typedef struct CAudioCapture *QL_HAUDIOCAPTURE;
typedef struct CCreateFileIndex *QL_HINDEXJOB;

/* ---------------------------------------------------------------- records */

/* A point in time: date and time (UTC, no zone adjustment) and a microsecond
 * part stored as its low and high 32-bit halves. 32 bytes. */
typedef struct PlayTime {
    int32_t year;   /* four digits */
    int32_t month;  /* 1-12 */
    int32_t day;    /* 1-31 */
    int32_t hour;   /* 0-23 */
    int32_t minute; /* 0-59 */
    int32_t second; /* 0-59 */
    uint32_t usec_low;
    int32_t usec_high;
} PlayTime;

/* Header of one frame as it travels through the library and as a stream engine of
 * types 5 and 6 expects it in front of every pushed frame; the payload follows.
 * All fields little-endian. 16 bytes. */
typedef struct MediaFrame {
    uint32_t tag;       /* a FrameType, QL_TAG_* */
    uint32_t length;    /* payload length + 8 */
    uint32_t time_low;  /* time stamp in microseconds, low 32 bits */
    uint32_t time_high; /* time stamp, high 32 bits */
} MediaFrame;

/* FrameType: four characters stored as a little-endian u32, first character lowest. */
#define QL_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))
#define QL_TAG_VIDEO_KEY QL_FOURCC('0', '0', 'd', 'c') /* "00dc" */
#define QL_TAG_VIDEO     QL_FOURCC('0', '1', 'd', 'c') /* "01dc" */
#define QL_TAG_AUDIO     QL_FOURCC('0', '1', 'w', 'b') /* "01wb" */
#define QL_TAG_SIDE_DATA QL_FOURCC('9', '9', 'd', 'c') /* "99dc" */

/* Given to QL_SetDecoderParameter. A threshold above 4 is taken as 0. 2 bytes. */
typedef struct DecoderParameterBlock {
    uint8_t bIsKeepLastFrame;   /* 0 or 1 */
    uint8_t SkipFrameThreshold; /* speeds above it show key frames only */
} DecoderParameterBlock;

/* Given to QL_InitMulFileDecoder and QL_SetFileNameParam. 524 bytes.
 * SupportSuffix is the list of extra recording extensions, searched as a plain
 * string (".asf" is always a recording). */
typedef struct FolderSearchParameters {
    int32_t FindDirLevel;        /* taken when positive, at most 9 */
    char SupportSuffix[260];     /* zero-terminated; taken when not empty */
    char SupportFileNameLen[260];/* zero-terminated; taken when not empty */
} FolderSearchParameters;

/* An alarm record of a type 2 stream: the 52 bytes after the frame's 8-byte
 * header, then the device name given by QL_SetDecoderDeviceInfo. 68 bytes. */
typedef struct AlarmRecord {
    uint8_t data[52];
    char device_name[16]; /* zero-terminated */
} AlarmRecord;

/* One entry given to QL_DrawBMPInfo. 513 bytes. */
typedef struct BmpInfoEntry {
    uint8_t frame_count; /* number of frames to show the bitmap */
    char name[512];      /* resource name or file path, zero-terminated */
} BmpInfoEntry;

/* The picture handed to a DrawCallback: the composed picture about to be shown.
 * The callback may draw into it. Format values are the platform layer's
 * QL_FMT_RGB565 and QL_FMT_RGB32. */
#define QL_DRAW_FMT_RGB565 1 /* 2 bytes a pixel */
#define QL_DRAW_FMT_RGB32  2 /* 4 bytes a pixel, B, G, R, unused */
#define QL_DRAW_FMT_UYVY   3 /* 2 bytes a pixel, U Y0 V Y1 per pair (YUV display path) */
typedef struct QL_DRAW_CONTEXT {
    uint8_t *pixels;
    int32_t width;
    int32_t height;
    int32_t stride; /* bytes per row */
    int32_t format; /* QL_DRAW_FMT_* */
} QL_DRAW_CONTEXT;

/* Item record passed to an IndexListCallback: the entry's 318-byte index record
 * followed by its start and end. Multi-byte values are little-endian and not
 * aligned; read them with memcpy. At least QL_INDEX_ITEM_SIZE bytes. */
#define QL_INDEX_ITEM_SIZE   336
#define QL_INDEX_ITEM_PATH   34  /* full path, zero-terminated, 260 bytes */
#define QL_INDEX_ITEM_NAME   294 /* file name, zero-terminated, 24 bytes */
#define QL_INDEX_ITEM_START  318 /* u32, seconds since 1970 */
#define QL_INDEX_ITEM_END    322 /* u32, start + length */
#define QL_INDEX_ITEM_KIND   333 /* u8, recording kind */

/* Size of each name in the arrays of QL_OpenMulFileDecoder and QL_StartCreateFileIndex. */
#define QL_FILE_NAME_SIZE 512
/* Capacity of the path buffers that QL_GetFilePathByTime and QL_CreateIndexFileBySort
 * write: the library writes at most this many bytes, terminator included. */
#define QL_PATH_BUFFER_SIZE 256

/* ------------------------------------------------------------- callbacks */

/* Frame information. info: a PlayTime (types 6 and multi-file) or a 64-byte block
 * (type 4); channel_word: (1 << 24) | channel digit (type 4: the channel digit
 * alone); tag_base: the tag with its
 * first byte cleared. */
typedef void (*FrameInfoCallback)(void *user, const void *info, const char *device_name,
                                  uint32_t channel_word, uint32_t tag_base);
/* A side-data record ("99dc" frames; channel 9). */
typedef void (*BinaryFrameCallback)(void *user, const uint8_t *data, uint32_t length, int32_t channel);
/* The source buffer's free space fell to the threshold; reserved is 0. */
typedef void (*SourceBufferCallback)(int32_t reserved, int32_t free_bytes, void *user1, void *user2);
/* An alarm record of a type 2 stream. */
typedef void (*AlarmTransportCallback)(void *user, const AlarmRecord *record);
/* A type 2 stream changed its camera layout. */
typedef void (*AvAnalysisCallback)(void *user, int32_t device_value_a, int32_t device_value_b);
/* Play information of a file engine: the two values that are also posted. */
typedef void (*FilePlayInfoCallback)(intptr_t user, intptr_t wparam, intptr_t lparam);
/* Called with each picture before it is shown. */
typedef void (*DrawCallback)(const QL_DRAW_CONTEXT *dc, void *user);
/* One entry of the recording list; item points at QL_INDEX_ITEM_SIZE bytes.
 * Returns non-zero when it handled the item. */
typedef int32_t (*IndexListCallback)(const uint8_t *item, void *user1, void *user2);

/* ------------------------------------------------ library and standalone */

/* 1 when the YUV presentation path can be set up (a 10x10 test picture converts
 * and presents through a temporary display), else 0. */
QL_API int32_t QL_IsSystemSupport(void);
/* The library's version text, "1.00.02C.D". */
QL_API const char *QL_GetDecoderSDKVersion(void);
/* Stores the process-wide alarm callback; always returns 0. */
QL_API int32_t QL_SetAlarmTranportInfo(AlarmTransportCallback callback, void *user);
/* Stores the process-wide stream-analysis callback; always returns 1. */
QL_API int32_t QL_SetAVAnalyCallBack(void *user, AvAnalysisCallback callback);
/* File engine only: a value from the file's header. */
QL_API int32_t QL_GetFileHeadInfo(QL_HDECODER handle, int32_t which);
/* Start, end and frame interval (ms) of an older recording, from its name alone. */
QL_API int32_t QL_AnalyFileRate(const char *file_name, PlayTime *start, PlayTime *end, int32_t *interval_ms);
/* Writes a bottom-up 24-bit BMP of width x height pixels (B, G, R; bottom row
 * first, rows packed without padding in the caller's buffer). Rows are padded to
 * 4 bytes in the file. */
QL_API int32_t QL_Save2BMPFile(const char *path, const uint8_t *pixels, int32_t reserved, int32_t width, int32_t height);
QL_API QL_HCAPTURE QL_CreateCapture(int32_t value1, int32_t value2);
/* Decodes one MPEG-4 key frame into 24-bit pixels; always destroys the capture object. */
QL_API int32_t QL_DecoderIFrameToRBG(QL_HCAPTURE capture, const uint8_t *frame, uint32_t length, uint8_t *buffer,
                                     uint32_t buffer_size, int32_t *width, int32_t *height);
/* AVI conversion. A job converts a recording (".asf", ".sgf", ".stm", ".atm",
 * ".mad", ".car", ".m65") into one AVI file per channel: the first channel under
 * the destination given, channel n > 1 under "NAME_n.avi" (NAME: the destination
 * without ".avi"). Progress is posted to window as message with wParam 0 and
 * lParam the percentage (5 first, 100 last); a source that cannot be read, or a
 * conversion that fails, ends with wParam -1 and lParam 100. An output exists
 * under its name only once complete; a stopped or failed conversion leaves no
 * output and no work file behind.
 * mode: 0 converts; 1 is refused (0); other values keep the mode. option (Ex
 * form): 0 keeps the source's frame rate, 1-30 writes that many pictures a second.
 * synchronous: the conversion runs on the calling thread and the call returns its
 * result (1 success; 0 failure or stopped) after the last progress message;
 * otherwise a worker thread runs it and the call returns 1 once it started.
 * QL_StopChangeAvi (any thread) stops a running conversion and returns 1 once it
 * has ended, 0 when none ran. QL_CloseAviHandle stops and waits the same way. */
QL_API QL_HAVI QL_OpenAviHandle(void);
QL_API int32_t QL_CloseAviHandle(QL_HAVI avi);
QL_API int32_t QL_StartChangeAvi(QL_HAVI avi, const char *source, int32_t *channels, const char *destination,
                                 QL_HWND window, uint32_t message, int32_t mode, int32_t include_audio,
                                 int32_t synchronous);
QL_API int32_t QL_StartChangeAviEx(QL_HAVI avi, const char *source, int32_t *channels, const char *destination,
                                   QL_HWND window, uint32_t message, int32_t option, int32_t mode,
                                   int32_t include_audio, int32_t synchronous);
QL_API int32_t QL_StopChangeAvi(QL_HAVI avi);
/* names: count names of QL_FILE_NAME_SIZE bytes each; count at most 10. */
QL_API QL_HINDEXJOB QL_StartCreateFileIndex(const char *names, int32_t count, const char *output_path,
                                            QL_HWND window, uint32_t message);
QL_API int32_t QL_StopCreateFileIndex(QL_HINDEXJOB job);
/* Builds "index0.conf" in folder; writes its path (at most QL_PATH_BUFFER_SIZE
 * bytes with the terminator) to output_path, or an empty string on failure. */
QL_API int32_t QL_CreateIndexFileBySort(const char *folder, char *output_path);
QL_API QL_HAUDIOCAPTURE QL_OpenAudioCapture(void);
/* length: capacity in, bytes written out. */
QL_API int32_t QL_ReadAudioBuffer(QL_HAUDIOCAPTURE capture, uint8_t *buffer, int32_t *length);
QL_API int32_t QL_CloseAudioCapture(QL_HAUDIOCAPTURE capture);

/* ----------------------------------------------------- opening and closing */

/* Accepted (type, kind): 1 with 1 or 2; 2 with 5, 6 or 7; 3 with 3 or 4; 4 or 6
 * with any kind; 5 with 10 or 12. */
QL_API QL_HDECODER QL_OpenDecoder(int32_t device_type, int32_t device_kind);
QL_API int32_t QL_CloseDecoder(QL_HDECODER handle);
/* mode: 0 to 3. */
QL_API QL_HDECODER QL_OpenFileDecoder(const char *file_name, uint32_t mode);
/* channel_count: in and out. */
QL_API QL_HDECODER QL_OpenFileDecoderEx(const char *file_name, int32_t *channel_count);
QL_API int32_t QL_CloseFileDecoder(QL_HDECODER handle);
/* names: count names of QL_FILE_NAME_SIZE bytes each, count 1 to 4; total_channels (out). */
QL_API QL_HDECODER QL_OpenMulFileDecoder(const char *names, int32_t count, int32_t *total_channels);
/* mode 0: index mode (index_file, or "index0.conf" built in the folder); mode 1: folder mode. */
QL_API QL_HDECODER QL_OpenMulFileDecoderEx(const char *path, const char *index_file, int32_t mode, int32_t flag);
QL_API QL_HDECODER QL_InitMulFileDecoder(const char *path, const char *index_file, int32_t mode, int32_t flag,
                                         int32_t ignored, const FolderSearchParameters *search);
QL_API int32_t QL_OpenMulFile(QL_HDECODER handle);

/* ------------------------------------------------- live stream (stream engine) */

QL_API int32_t QL_StartDecode(QL_HDECODER handle, int32_t channel, QL_HWND window, int32_t reserved,
                              int32_t no_catch_up);
QL_API int32_t QL_StopDecode(QL_HDECODER handle, int32_t channel);
QL_API int32_t QL_OpenStreamSound(QL_HDECODER handle, int32_t channel);
QL_API int32_t QL_CloseStreamSound(QL_HDECODER handle, int32_t channel);
/* volume: low 16 bits left level, high 16 bits right level; channel at most 16. */
QL_API int32_t QL_SetStreamVolume(QL_HDECODER handle, int32_t channel, uint32_t volume);
QL_API int32_t QL_InputDataToDecodeBuffer(QL_HDECODER handle, const uint8_t *data, uint32_t length);
QL_API int32_t QL_InputFrameToDecodeBuffer(QL_HDECODER handle, uint32_t tag, const uint8_t *frame, uint32_t length);
/* Largest number of queued frames among the channels; 0 on failure. */
QL_API int32_t QL_VOD_GetBufferFrameNum(QL_HDECODER handle);
QL_API int32_t QL_SetVodPlayRate(QL_HDECODER handle, int32_t rate);
QL_API int32_t QL_SetDecoderDeviceInfo(QL_HDECODER handle, const char *name, int32_t value_a, int32_t value_b);
/* mode: 0 or 1. */
QL_API int32_t QL_SetStreamMode(QL_HDECODER handle, int32_t mode);
/* length: 51200 to 102400000 bytes, stored for the next start in stream mode 1.
 * Returns 0 in every case. */
QL_API int32_t QL_SetStreamBufferLen(QL_HDECODER handle, int32_t length);
/* Free bytes of the source buffer in stream mode 1, else 0. */
QL_API int32_t QL_GetSourceBufferRemain(QL_HDECODER handle);
QL_API int32_t QL_ResetSourceBufFlag(QL_HDECODER handle);
QL_API int32_t QL_ResetSourceBuffer(QL_HDECODER handle);
QL_API int32_t QL_SetSourceBufCallBack(QL_HDECODER handle, int32_t threshold, SourceBufferCallback callback,
                                       void *user1, void *user2);
/* channel: 0 to 3. */
QL_API int32_t QL_SetH246DecoderType(QL_HDECODER handle, int32_t channel, int32_t type);
/* channel: 0 to 3. */
QL_API int32_t QL_GetExceptionCount(QL_HDECODER handle, int32_t channel, int32_t *count);
/* channel 0 to 3; count at most 16 entries. Not on file handles. */
QL_API int32_t QL_DrawBMPInfo(QL_HDECODER handle, int32_t channel, const BmpInfoEntry *entries, int32_t count);

/* ------------------------------------------------------- playback control */

QL_API int32_t QL_FileStartPlay(QL_HDECODER handle, QL_HWND window);
QL_API int32_t QL_FileStartPlayEx(QL_HDECODER handle, QL_HWND window0, QL_HWND window1, QL_HWND window2,
                                  QL_HWND window3);
QL_API int32_t QL_FileStopPlay(QL_HDECODER handle);
QL_API int32_t QL_FileStopPlayEx(QL_HDECODER handle);
/* windows: four windows (entries may be NULL). */
QL_API int32_t QL_MulFileStartPlay(QL_HDECODER handle, const QL_HWND *windows, int32_t ignored);
QL_API int32_t QL_MulFileStopPlay(QL_HDECODER handle);
QL_API int32_t QL_PausePlay(QL_HDECODER handle, int32_t pause);
/* rate: -4 to 4. */
QL_API int32_t QL_SetPlayRate(QL_HDECODER handle, int32_t rate, int32_t flag);
/* speed: -4 to 4; negative plays backward. */
QL_API int32_t QL_SetMulFileSpeed(QL_HDECODER handle, int32_t speed);
QL_API int32_t QL_GetPlayRate(QL_HDECODER handle, int32_t *rate, int32_t *flag);
/* interval_ms: 2 to 20000. */
QL_API int32_t QL_SetPlayFrameInterval(QL_HDECODER handle, int32_t interval_ms, int32_t flag);
/* frame_rate may be NULL. */
QL_API int32_t QL_GetFileTimeRange(QL_HDECODER handle, PlayTime *start, PlayTime *end, int32_t *frame_rate);
QL_API int32_t QL_SetFilePlayTimePos(QL_HDECODER handle, const PlayTime *time, int32_t flag);
/* seconds from the start of the material. */
QL_API int32_t QL_SetFilePlayPos(QL_HDECODER handle, int32_t seconds);
QL_API int32_t QL_SetFileFramePos(QL_HDECODER handle, int32_t frame);
QL_API int32_t QL_FilePlayOneByOne(QL_HDECODER handle);
QL_API int32_t QL_FilePlayOneByOneBack(QL_HDECODER handle);
QL_API int32_t QL_SetFramePlayType(QL_HDECODER handle, int32_t play_type);
QL_API int32_t QL_SetPlayIFrame(QL_HDECODER handle, int32_t flag);
/* channel: 1 to 4. */
QL_API int32_t QL_CorrectJumpTimeEx(QL_HDECODER handle, const PlayTime *time, int32_t channel, int32_t ignored1,
                                    int32_t ignored2);
QL_API int32_t QL_PreFile(QL_HDECODER handle, int32_t a, int32_t b);
QL_API int32_t QL_NextFile(QL_HDECODER handle, int32_t a, int32_t b);
/* seconds into the current file. */
QL_API int32_t QL_SetFolderTime(QL_HDECODER handle, int32_t seconds);
/* Number of channels with an engine (0 to 4). */
QL_API int32_t QL_GetChildCount(QL_HDECODER handle);
QL_API int32_t QL_SetbDecodeVideo(QL_HDECODER handle, int32_t flag);
QL_API int32_t QL_SetFileNameParam(QL_HDECODER handle, const FolderSearchParameters *params);
QL_API int32_t QL_ShowIndexList(QL_HDECODER handle, void *user1, void *user2, IndexListCallback callback);
/* item: 0 or negative = every entry; else a start time in seconds since 1970. */
QL_API int32_t QL_SetSelectIndexItem(QL_HDECODER handle, int64_t item, int32_t flag);
QL_API int32_t QL_CopySelectToDir(QL_HDECODER handle, const char *destination);
/* time must be 0; path: QL_PATH_BUFFER_SIZE bytes, written zero-terminated. */
QL_API int32_t QL_GetFilePathByTime(QL_HDECODER handle, int64_t time, int32_t channel, char *path);
QL_API int32_t QL_CloseIndexFile(QL_HDECODER handle);
QL_API int32_t QL_GetFileType(QL_HDECODER handle, int32_t *file_type, int32_t *sub_type);
/* third: a message posted to every display window when multi-file play stops. */
QL_API int32_t QL_RegistFilePlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message, uint32_t third);
QL_API int32_t QL_RegistFilePlayInfoCallBack(QL_HDECODER handle, intptr_t user, FilePlayInfoCallback callback);
QL_API int32_t QL_RegistFolderPlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message, uint32_t third);

/* --------------------------------------- sound, picture, text and capture */

QL_API int32_t QL_OpenFileSound(QL_HDECODER handle);
QL_API int32_t QL_CloseFileSound(QL_HDECODER handle);
QL_API int32_t QL_SetFileVolume(QL_HDECODER handle, int32_t volume);
QL_API int32_t QL_OpenFileSoundEx(QL_HDECODER handle, int32_t channel);
QL_API int32_t QL_CloseFileSoundEx(QL_HDECODER handle, int32_t channel);
/* volume: 0 to 65535. */
QL_API int32_t QL_SetFileVolumeEx(QL_HDECODER handle, int32_t channel, int32_t volume);
QL_API int32_t QL_PauseLocalSound(QL_HDECODER handle, int32_t pause);
/* gain in dB; band 0 to 32. */
QL_API int32_t QL_SetEQValue(QL_HDECODER handle, float gain_db, int32_t band);
/* count 0 to 31 values; player 0 to 3. */
QL_API int32_t QL_GetEQLevelMeter(QL_HDECODER handle, float *levels, int32_t count, int32_t player,
                                  int32_t channel);
QL_API int32_t QL_GetVideoSize(QL_HDECODER handle, int32_t *width, int32_t *height, int32_t channel);
QL_API int32_t QL_SetDrawWindowMode(QL_HDECODER handle, int32_t mode);
/* channel: 0 to 3. */
QL_API int32_t QL_SetPicUpturn(QL_HDECODER handle, int32_t channel, int32_t mirror);
QL_API int32_t QL_SetDecoderParameter(QL_HDECODER handle, const DecoderParameterBlock *block);
QL_API void QL_SetFrameCallBack(QL_HDECODER handle, void *user, FrameInfoCallback callback);
QL_API void QL_SetDrawCallBack(QL_HDECODER handle, int32_t index, DrawCallback callback, void *user);
QL_API void QL_SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback);
/* line 0 to 16; when enable is non-zero: UTF-8 text of at most 16 characters (each
 * drawn from the GB2312 16x16 font, or the 8x16 font; others as '?'), colour 0 to 255. */
QL_API int32_t QL_SetOsd(QL_HDECODER handle, int32_t line, const char *text, int32_t position, int32_t colour,
                         int32_t enable);
/* text: non-NULL, under 1024 characters. */
QL_API int32_t QL_SetOSDString(QL_HDECODER handle, const char *text);
/* size: capacity in, bytes written out; pixels B, G, R, top row first unless flip. */
QL_API int32_t QL_CaptureVideoImage(QL_HDECODER handle, int32_t channel, uint8_t *buffer, int32_t *size,
                                    int32_t *width, int32_t *height, int32_t flip);
/* Writes a JPEG snapshot to path (1 to 511 characters). */
QL_API int32_t QL_CaptureImage(QL_HDECODER handle, int32_t channel, const char *path, int32_t quality,
                               int32_t channel_mask, int32_t extra);

/* ------------------------------------------------------------ voice codec */

/* Encoder or decoder state, owned by the caller; reset before first use. */
typedef struct HI_VOICE_STATE {
    uint64_t opaque[128];
} HI_VOICE_STATE;

/* Modes: 1, 2 G.711 (the two companding laws); 3, 35 IMA ADPCM (DVI4 framing); 4-7 G.726 at
 * 16, 24, 32, 40 kbit/s; 36-39 the same with the alternative bit packing. */
#define HI_VOICE_MAX_SAMPLES_PER_ENCODE 481
/* Largest frame an encode writes, header included. */
#define HI_VOICE_MAX_FRAME_BYTES 512
/* Largest number of samples one frame decodes to. */
#define HI_VOICE_MAX_DECODED_SAMPLES 2048

/* Results: 0 success, else one of these. */
#define HI_VOICE_ERR_MODE       0xA1222001u /* mode not supported */
#define HI_VOICE_ERR_LENGTH     0xA1222002u /* sample count or frame length out of range */
#define HI_VOICE_ERR_FRAME      0xA1222011u /* malformed frame header */
#define HI_VOICE_ERR_NULL_STATE 0xA1222101u
#define HI_VOICE_ERR_NULL_IN    0xA1222102u
#define HI_VOICE_ERR_NULL_OUT   0xA1222103u

QL_API int32_t HI_VOICE_EncReset(HI_VOICE_STATE *state, int16_t mode);
/* Encodes sample_count (1 to 481) samples of 8000 Hz mono PCM into one frame
 * (4-byte header, then the payload; 2 x frame[2] + 4 bytes). A count whose codes do
 * not fill whole 16-bit words is completed by repeating the last sample, so such a
 * frame decodes to up to 15 samples more than were given. Modes 4-7 pack the first
 * code into the most significant bits of a byte, 36-39 into the least significant;
 * mode 3 is DVI4 (big-endian predictor, first code in the high nibble), 35 the same
 * with the nibbles of each code byte swapped. */
QL_API int32_t HI_VOICE_EncodeFrame(HI_VOICE_STATE *state, const int16_t *samples, uint8_t *frame,
                                    int16_t sample_count);
QL_API int32_t HI_VOICE_DecReset(HI_VOICE_STATE *state, int16_t mode);
/* Decodes one frame into samples; *sample_count receives the number written. */
QL_API int32_t HI_VOICE_DecodeFrame(HI_VOICE_STATE *state, const uint8_t *frame, int16_t *samples,
                                    int16_t *sample_count);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(PlayTime) == 32, "PlayTime is 32 bytes");
static_assert(offsetof(PlayTime, usec_low) == 24, "PlayTime microseconds at byte 24");
static_assert(sizeof(MediaFrame) == 16, "MediaFrame header is 16 bytes");
static_assert(sizeof(DecoderParameterBlock) == 2, "DecoderParameterBlock is 2 bytes");
static_assert(sizeof(FolderSearchParameters) == 524, "FolderSearchParameters is 524 bytes");
static_assert(sizeof(AlarmRecord) == 68, "AlarmRecord is 68 bytes");
static_assert(sizeof(BmpInfoEntry) == 513, "BmpInfoEntry is 513 bytes");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(PlayTime) == 32, "PlayTime is 32 bytes");
_Static_assert(offsetof(PlayTime, usec_low) == 24, "PlayTime microseconds at byte 24");
_Static_assert(sizeof(MediaFrame) == 16, "MediaFrame header is 16 bytes");
_Static_assert(sizeof(DecoderParameterBlock) == 2, "DecoderParameterBlock is 2 bytes");
_Static_assert(sizeof(FolderSearchParameters) == 524, "FolderSearchParameters is 524 bytes");
_Static_assert(sizeof(AlarmRecord) == 68, "AlarmRecord is 68 bytes");
_Static_assert(sizeof(BmpInfoEntry) == 513, "BmpInfoEntry is 513 bytes");
#endif

#endif
