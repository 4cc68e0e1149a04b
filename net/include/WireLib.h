/* WireLib: the PC side of the recorder network protocol.
 *
 * Recorders, stream relays (CT2) and video decoder devices connect to the port
 * this library listens on and register. The library keeps one session per
 * device, runs the device commands (live view, remote playback, record search,
 * download, alarms, control) and hands received media to QUOLAN_Decoder for
 * display.
 *
 * Results: 0 for success, otherwise a code from 0xC0000101 upwards (QLN_E_*);
 * codes a device returns are passed through unchanged.
 *
 * Handles
 *   QLN_HDEVICE   one device session. QLN_Open_DeviceEx hands it out with one
 *                 added reference; QLN_Close_DeviceEx releases that reference.
 *                 Sessions live until the library unloads, so a handle stays
 *                 usable after the device goes offline and serves it again when
 *                 it registers anew. A pointer this library never handed out is
 *                 treated like NULL (QLN_E_INVALID_ARGUMENT).
 *   RecordFileList entries are allocated by QLN_FindNextFile and freed only by
 *                 QLN_FreeFileList.
 *
 * Threading
 *   - Every export may be called from any application thread. Calls on one
 *     device are serialised inside (one command in flight per device); starts
 *     and stops of one device wait for each other.
 *   - Start and stop calls block while the device answers: up to 3 x the
 *     connect timeout for stream starts, 3 s for other commands.
 *   - Callbacks run on library threads and must return quickly; they must not
 *     call a stop export of the same device nor QLN_StopListen:
 *       ListenCallback events 1, 2, 3, 6     a network worker thread
 *       ListenCallback event 5               the channel's reconnect thread
 *       DownloadProgressCallback             a network worker thread (file link
 *                                            data or close) or the sweep
 *       BinaryFrameCallback, heartbeat side data   a network worker thread
 *       BinaryFrameCallback, stream side data      the channel decoder's thread
 *                                                  (see QUOLAN_Decoder.h)
 *   - Download progress messages are posted to the registered window
 *     (ql_post_message); posting never waits for the application.
 *
 * Lifecycle
 *   QLN_StartUp -> [QLN_SetConnectTimeOut, QLN_SetOption] -> QLN_RegisterListenCallBack,
 *   QLN_SetBFrameCallBack -> QLN_StartListen -> QLN_Open_DeviceEx per device ->
 *   per-device calls -> stop every stream -> QLN_Close_DeviceEx -> QLN_StopListen ->
 *   QLN_CleanUp. QLN_StopListen closes every link and joins every library thread
 *   before it returns; no callback runs after it returns.
 */
#ifndef WIRELIB_H
#define WIRELIB_H

#include <stddef.h>
#include <stdint.h>

#include "QUOLAN_Decoder.h"

#if defined(__GNUC__)
#define QLN_API __attribute__((visibility("default")))
#else
#define QLN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ results */

#define QLN_OK                      0x00000000u
#define QLN_E_INVALID_ARGUMENT      0xC0000101u /* null device, channel outside 0-3, bad path, count, type */
#define QLN_E_NO_MEMORY             0xC0000103u
#define QLN_E_NOT_SUPPORTED         0xC0000106u
#define QLN_E_BUSY                  0xC0000108u /* the session runs another mode */
#define QLN_E_NO_STREAM             0xC0000109u
#define QLN_E_NO_ID                 0xC000010Eu /* sound call refused; device without ID */
#define QLN_E_ALREADY_SAVING        0xC0000110u
#define QLN_E_NOT_SAVING            0xC0000111u
#define QLN_E_FILE_OPEN             0xC0000112u
#define QLN_E_DECODER_OPEN          0xC0000114u
#define QLN_E_DECODER_START         0xC0000115u
#define QLN_E_STARTUP               0xC0000130u
#define QLN_E_LISTEN                0xC0000133u
#define QLN_E_NO_COMMAND_LINK       0xC0000134u
#define QLN_E_LINK_CLOSED           0xC0000135u /* download progress: file link closed early */
#define QLN_E_TIMEOUT               0xC0000136u /* no response in time; download timed out */
#define QLN_E_LINK_TIMEOUT          0xC000013Bu /* media or file link did not arrive */
#define QLN_E_STOPPED_LOCALLY       0xC000013Cu
#define QLN_E_DOWNLOAD_RUNNING      0xC0000201u
#define QLN_E_NO_DOWNLOAD           0xC0000202u
#define QLN_E_NO_SEARCH             0xC0000207u
#define QLN_E_NO_ALARM_PARTNER      0xC000020Fu
#define QLN_E_DECODER_NOT_OPEN      0xC0000213u
#define QLN_E_DECODER_ALREADY_OPEN  0xC0000214u
#define QLN_E_ALREADY_LISTENING     0xC0000221u
#define QLN_E_NOT_LISTENING         0xC0000222u
#define QLN_E_UNKNOWN_OPTION        0xC0000223u /* QLN_SetOption: unknown name or bad value */
/* Returned by devices */
#define QLN_DEV_FILE_GONE           0xC0000303u
#define QLN_DEV_ROUTE_ENDED         0xC000030Eu

/* ------------------------------------------------------------------ records */

typedef struct CDvsRegClientEx *QLN_HDEVICE;

#pragma pack(push, 1)
/* One recording on a device. 104 bytes. */
typedef struct RecordFileEntry {
    char name[100];     /* NUL-terminated */
    uint32_t size;      /* bytes */
} RecordFileEntry;

/* Filled by QLN_FindNextFile, freed by QLN_FreeFileList. */
typedef struct RecordFileList {
    uint32_t reserved;
    uint32_t count;
    RecordFileEntry **entries; /* count pointers */
} RecordFileList;

/* Record search criteria. 20 bytes; years in host order. */
typedef struct SearchCriteria {
    uint8_t record_type;  /* 0 normal, 1 alarm, 255 all */
    uint8_t per_page;     /* overwritten by QLN_FindNextFile */
    uint8_t reserved[2];
    int32_t start_year;
    uint8_t start_month, start_day, start_hour, start_minute;
    int32_t end_year;
    uint8_t end_month, end_day, end_hour, end_minute;
} SearchCriteria;

/* Control command parameters: word[0] is not sent, word[1] is sent big-endian,
 * word[2] and word[3] as they are. */
typedef struct ControlParams {
    uint32_t word[4];
} ControlParams;

/* Handed with ListenEvent 1. 64 bytes. */
typedef struct DeviceStateInfo {
    uint8_t reserved0[2];
    char device_id[32];
    uint8_t reserved1[2];
    uint16_t port;           /* host order */
    uint16_t channel_count;  /* 0 in the offline report */
    uint8_t online;          /* 1 registered, 0 command link closed */
    uint8_t reserved2[23];
} DeviceStateInfo;
#pragma pack(pop)

/* ListenEvent values */
#define QLN_EVENT_STATE          1 /* data: const DeviceStateInfo * */
#define QLN_EVENT_PLAYBACK_END   2 /* data: const RecordFileEntry * */
#define QLN_EVENT_ALARM          3 /* data: const uint32_t * (channel word, + 0x1000000 for 'b') */
#define QLN_EVENT_FILE_GONE      5 /* data: const RecordFileEntry * */
#define QLN_EVENT_DOWNLOAD_END   6 /* data: const char * (file name) */

typedef void (*ListenCallback)(void *user, const char *device_id, const char *device_address, int32_t event,
                               const void *data);
/* present: bytes present so far, or QLN_E_LINK_CLOSED / QLN_E_TIMEOUT. */
typedef void (*DownloadProgressCallback)(QLN_HDEVICE device, void *user, uint32_t total, uint32_t present);

/* ------------------------------------------------------ process and listener */

QLN_API uint32_t QLN_StartUp(void);
QLN_API uint32_t QLN_CleanUp(void);
/* 300 to 30000 ms; default 5000. */
QLN_API uint32_t QLN_SetConnectTimeOut(uint32_t timeout_ms);
/* first > 1000 and last - first >= 200; stored for talk-back audio. */
QLN_API uint32_t QLN_SetPortRange(uint16_t first_port, uint16_t last_port);
QLN_API uint32_t QLN_RegisterListenCallBack(void *user, ListenCallback callback);
/* address: dotted IPv4 text or NULL (the "ListenAddress" option, else any). */
QLN_API uint32_t QLN_StartListen(const char *address, uint16_t port);
QLN_API uint32_t QLN_StopListen(void);
QLN_API QLN_HDEVICE QLN_Open_DeviceEx(const char *device_id, int32_t reserved1, int32_t reserved2,
                                      int32_t reserved3, int32_t reserved4, int32_t reserved5);
QLN_API uint32_t QLN_Close_DeviceEx(QLN_HDEVICE device);
/* Process-wide; returns the callback it was given. */
QLN_API BinaryFrameCallback QLN_SetBFrameCallBack(void *user, BinaryFrameCallback callback);

/* Settings beyond the exports, before QLN_StartListen (text values):
 *   "CheckLinkAddress"  "1" (default) media and file links only from the address
 *                       of the device's command link; "0" from any address
 *   "MaxSessions"       most device sessions kept (default 10000)
 *   "AllowedDevices"    comma-separated device IDs that may register; empty: all
 *   "ListenAddress"     dotted IPv4 address listened on when QLN_StartListen gets NULL
 * Unknown names and bad values give QLN_E_UNKNOWN_OPTION; a call while listening
 * gives QLN_E_ALREADY_LISTENING. */
QLN_API uint32_t QLN_SetOption(const char *name, const char *value);

/* -------------------------------------------------------- live view and sound */

/* window: NULL receives the stream without decoding. option goes to QL_StartDecode. */
QLN_API uint32_t QLN_StartRealAV(QLN_HDEVICE device, int32_t reserved, int32_t channel, QL_HWND window,
                                 int32_t option, int32_t reserved1, int32_t reserved2, int32_t reserved3);
/* wait: 1 waits for the channel's reconnect thread to end by itself. */
QLN_API uint32_t QLN_StopRealAV(QLN_HDEVICE device, int32_t channel, int32_t wait);
QLN_API uint32_t QLN_OpenStreamSound(QLN_HDEVICE device, int32_t channel);
QLN_API uint32_t QLN_CloseStreamSound(QLN_HDEVICE device, int32_t channel);
QLN_API uint32_t QLN_SetStreamVolume(QLN_HDEVICE device, int32_t channel, uint32_t volume);
/* mode 0: a 512-byte header and the chunks as received; other: bare payloads. */
QLN_API uint32_t QLN_SaveRealData(QLN_HDEVICE device, int32_t channel, const char *path, int32_t mode);
QLN_API uint32_t QLN_StopSaveRealData(QLN_HDEVICE device, int32_t channel);
QLN_API uint32_t QLN_SetBinaryCallBackFlag(QLN_HDEVICE device, int32_t flag);

/* ------------------------------------------------------ recordings on the device */

QLN_API uint32_t QLN_SearchDVSRecFile(QLN_HDEVICE device, const SearchCriteria *criteria);
/* count 1 to 50. */
QLN_API uint32_t QLN_FindNextFile(QLN_HDEVICE device, int32_t reserved, int32_t count, RecordFileList *list);
QLN_API uint32_t QLN_FreeFileList(RecordFileList *list);
QLN_API uint32_t QLN_StartRemotePlayBack(QLN_HDEVICE device, const RecordFileEntry *entry, uint32_t offset,
                                         int32_t channel, QL_HWND window, int32_t option, int32_t reserved1,
                                         int32_t reserved2, int32_t reserved3);
QLN_API uint32_t QLN_StopRemotePlayBack(QLN_HDEVICE device, const RecordFileEntry *entry, int32_t channel,
                                        int32_t wait);
/* Progress: wParam total, lParam bytes present or an error code. window NULL stops it. */
QLN_API uint32_t QLN_RegisterDownLoadFileMessage(QLN_HDEVICE device, QL_HWND window, uint32_t message);
QLN_API uint32_t QLN_RegisterDownLoadFileCallBack(QLN_HDEVICE device, void *user, DownloadProgressCallback callback);
/* The local file is appended to, so a partial file resumes. */
QLN_API uint32_t QLN_StartRemoteDownLoad(QLN_HDEVICE device, const RecordFileEntry *entry, int32_t reserved,
                                         int32_t channel, const char *path, int32_t reserved1, int32_t reserved2);
QLN_API uint32_t QLN_StopRemoteDownLoad(QLN_HDEVICE device, const RecordFileEntry *entry, int32_t channel,
                                        int32_t wait);

/* -------------------------------------------------- alarms, redirection, control */

QLN_API uint32_t QLN_StartAVAlarm(QLN_HDEVICE device, int32_t reserved, int32_t channel, QL_HWND window,
                                  int32_t option, int32_t reserved1, int32_t reserved2, int32_t reserved3);
QLN_API uint32_t QLN_StopAVAlarm(QLN_HDEVICE device, int32_t channel, int32_t wait);
/* *stopped: 1 when no channel has an alarm route, else 0. */
QLN_API uint32_t QLN_GetbStopAlarm(int32_t reserved, int32_t *stopped);
QLN_API uint32_t QLN_StartAVOther(QLN_HDEVICE device, const char *address, uint16_t port, int32_t channel,
                                  uint16_t stream_parameter);
QLN_API uint32_t QLN_StopAVOther(QLN_HDEVICE device, int32_t channel);
/* type 1 to 14 (low byte used). */
QLN_API uint32_t QLN_SendCtrlCommond(QLN_HDEVICE device, int32_t type, const ControlParams *params);

#ifdef __cplusplus
}
#endif

#endif
