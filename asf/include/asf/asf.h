/* libasf: reader and writer of ASF files holding up to one video, one audio
 * and one binary side-data stream.
 *
 * Results: 0 (ASF_OK) is success; ASF_END marks the end of the frames;
 * negative values are failures (ASF_E_*). ASF_CreateWriter and
 * ASF_BeginWriting return 0 on success and a negative value on failure.
 *
 * Threading: a reader or writer handle is used by one thread at a time; calls
 * on different handles may run on different threads at once. Handles are
 * checked: a handle that was never handed out, or is already destroyed, is
 * refused like a null handle, and destroying twice is harmless.
 *
 * Lifecycle of a frame: ASF_ReadFrame and ASF_StepKeyFrame fill an ASF_FRAME
 * whose data belongs to the reader until ASF_FreeFrame (or the destruction of
 * the reader). After a failed read the frame is empty and freeing it is
 * harmless. */
#ifndef ASF_ASF_H
#define ASF_ASF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ASF_OK = 0,
    ASF_END = 1,           /* no more frames in that direction */
    ASF_E_ARGUMENT = -1,   /* null or unknown handle, bad argument */
    ASF_E_IO = -2,         /* the file cannot be opened, read or written */
    ASF_E_FORMAT = -3,     /* not an ASF file, or damaged beyond use */
    ASF_E_STATE = -4,      /* call out of order (stream set up after begin, ...) */
    ASF_E_RANGE = -5,      /* time outside the file */
    ASF_E_EMPTY = -6       /* ending a writing that holds no usable frame */
};

typedef struct asf_reader *ASF_READER;
typedef struct asf_writer *ASF_WRITER;

/* Video stream parameters (128 bytes). The picture size comes first. */
typedef struct ASF_VIDEO_PARAMS {
    uint32_t width;            /* 0 */
    uint32_t height;           /* 4 */
    uint32_t fourcc;           /* 8: compression, first character in the lowest byte ("H264") */
    uint16_t bit_count;        /* 12: bits per pixel of the format record, 24 when 0 */
    uint16_t codec_data_size;  /* 14: bytes used in codec_data */
    uint8_t codec_data[112];   /* 16: H.264 ("H264", "AVC1", "X264"): parameter sets (SPS, PPS) with
                                  Annex-B start codes; other codecs: the format's extra data as stored */
} ASF_VIDEO_PARAMS;

/* Audio stream parameters (24 bytes). */
typedef struct ASF_AUDIO_PARAMS {
    uint16_t format_tag;           /* 0: 0x0045 for G.726 */
    uint16_t bits_per_sample;      /* 2: bit_rate / samples_per_second when 0 */
    uint32_t samples_per_second;   /* 4 */
    uint32_t block_align;          /* 8: 1 when 0 */
    uint32_t avg_bytes_per_second; /* 12 */
    uint16_t channels;             /* 16 */
    uint16_t bit_rate;             /* 18: bits per second; avg_bytes_per_second x 8 when 0 */
    uint32_t reserved;             /* 20 */
} ASF_AUDIO_PARAMS;

/* What ASF_ReadFileInfo reports (192 bytes). Absent streams have number -1. */
typedef struct ASF_FILE_INFO {
    int32_t last_hour;         /* 0: time of the last frame, hours */
    int32_t last_minute;       /* 4 */
    int32_t last_second;       /* 8 */
    int32_t video_stream;      /* 12 */
    int32_t audio_stream;      /* 16 */
    int32_t binary_stream;     /* 20: side data */
    uint8_t start_year;        /* 24: creation date (UTC) minus 2000; all six 0 when unknown */
    uint8_t start_month;       /* 25: 1-12 */
    uint8_t start_day;         /* 26 */
    uint8_t start_hour;        /* 27 */
    uint8_t start_minute;      /* 28 */
    uint8_t start_second;      /* 29 */
    uint16_t reserved;         /* 30 */
    int64_t first_time_ms;     /* 32: time of the first frame */
    ASF_AUDIO_PARAMS audio;    /* 40 */
    ASF_VIDEO_PARAMS video;    /* 64 */
} ASF_FILE_INFO;

/* One frame. data stays valid until ASF_FreeFrame on the same reader. */
typedef struct ASF_FRAME {
    int64_t time_ms;           /* presentation time, preroll removed */
    const uint8_t *data;
    uint32_t size;
    int32_t stream_number;
    int32_t key_frame;         /* 1 for a key frame */
    uint32_t slot;             /* the reader's own bookkeeping */
} ASF_FRAME;

/* Once at start; harmless to repeat. */
int ASF_LibInit(void);

/* Reading. The file is streamed from disk; frames come in file order. */
int ASF_CreateReader(ASF_READER *reader, const char *path);
int ASF_DestroyReader(ASF_READER reader);
int ASF_ReadFileInfo(ASF_READER reader, ASF_FILE_INFO *info);
/* 1 when the file was cut short: its data object states more bytes than the
 * file holds (the frames then end with the file); 0 when not. */
int ASF_IsCutShort(ASF_READER reader);
int ASF_ReadFrame(ASF_READER reader, ASF_FRAME *frame);
int ASF_FreeFrame(ASF_READER reader, ASF_FRAME *frame);
/* Places the reader on the last key frame at or before time_ms (the very start
 * for 0 or for a time before the first key frame); ASF_E_RANGE past the last frame. */
int ASF_SeekFrame(ASF_READER reader, int64_t time_ms);
/* Places the reader after the last frame: reads give ASF_END, stepping back
 * gives the last key frame. */
int ASF_SeekToEnd(ASF_READER reader);
/* Reads the adjacent video key frame: direction < 0 the last one that begins
 * before the current place (the last frame read, or the seek point), direction
 * > 0 the first one after it. Plain reads continue after the frame returned.
 * ASF_END when there is none in that direction. */
int ASF_StepKeyFrame(ASF_READER reader, ASF_FRAME *frame, int direction);

/* Writing. The file is written under a temporary name in the same folder and
 * takes its name only when ASF_EndWriting succeeds; a writing destroyed before
 * that leaves nothing behind. */
int ASF_CreateWriter(ASF_WRITER *writer, const char *path);
int ASF_DestroyWriter(ASF_WRITER writer);
/* Stream set-up, before ASF_BeginWriting; each kind at most once. Stream
 * numbers are given out from 1 in the order of set-up. */
int ASF_SetVideoStreamParams(ASF_WRITER writer, int *stream_number, const ASF_VIDEO_PARAMS *params);
int ASF_SetAudioStreamParams(ASF_WRITER writer, int *stream_number, const ASF_AUDIO_PARAMS *params);
/* Side data: format bytes are optional (null, 0). */
int ASF_SetBinaryStreamParams(ASF_WRITER writer, int *stream_number, const void *format, uint32_t format_size);
/* Creation date of the file, seconds since 1970 (UTC); the time of writing when not set. */
int ASF_SetCreationTime(ASF_WRITER writer, int64_t unix_seconds);
int ASF_BeginWriting(ASF_WRITER writer);
/* time_ms: presentation time, 0 to 2^32 - 1. An audio frame written with time
 * 0 after the first frame takes the latest time written on the other streams
 * (never earlier than the audio frame before it). Audio and side-data frames
 * are always key frames. */
int ASF_WriteFrame(ASF_WRITER writer, int stream_number, const void *data, uint32_t size,
                   int64_t time_ms, int key_frame);
/* Completes the file and gives it its name. ASF_E_EMPTY when no frame was
 * written, or no video key frame while a video stream is set up. */
int ASF_EndWriting(ASF_WRITER writer);

#ifdef __cplusplus
}
#endif

#endif
