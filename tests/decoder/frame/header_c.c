/* The public header compiled as C11: every record keeps its layout. */
#include "QUOLAN_Decoder.h"

#include <stddef.h>

const size_t ql_c_layout[] = {
    sizeof(PlayTime),
    offsetof(PlayTime, usec_low),
    offsetof(PlayTime, usec_high),
    sizeof(MediaFrame),
    offsetof(MediaFrame, time_high),
    sizeof(DecoderParameterBlock),
    sizeof(FolderSearchParameters),
    offsetof(FolderSearchParameters, SupportFileNameLen),
    sizeof(AlarmRecord),
    offsetof(AlarmRecord, device_name),
    sizeof(BmpInfoEntry),
    sizeof(HI_VOICE_STATE),
};
const size_t ql_c_layout_count = sizeof(ql_c_layout) / sizeof(ql_c_layout[0]);

/* Calls as a C caller writes them (unevaluated: only their types are checked). */
_Static_assert(sizeof(QL_OpenDecoder(6, 12)) == sizeof(QL_HDECODER), "open returns a handle");
_Static_assert(sizeof(QL_Save2BMPFile("x.bmp", NULL, 0, 2, 2)) == 4, "int32_t result");
_Static_assert(sizeof(QL_GetDecoderSDKVersion()[0]) == 1, "version is text");
const uint32_t ql_c_tag = QL_TAG_VIDEO_KEY;
