/* A C program that knows the libraries only as installed: their headers,
 * pkg-config files or CMake package files. It opens and closes handles of both
 * repeatedly, as an application does over its life. */
#include <stdio.h>
#include <string.h>

#include <QUOLAN_Decoder.h>
#include <WireLib.h>

#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "consumer: failed: %s (line %d)\n", #cond, __LINE__); \
            return 1;                                                 \
        }                                                             \
    } while (0)

int main(void)
{
    CHECK(QL_GetDecoderSDKVersion() != NULL);
    for (int i = 0; i < 20; ++i) {
        QL_HDECODER decoder = QL_OpenDecoder(6, 12);
        CHECK(decoder != NULL);
        CHECK(QL_CloseDecoder(decoder) == 1);
    }
    CHECK(QLN_StartUp() == QLN_OK);
    CHECK(QLN_SetConnectTimeOut(299) == QLN_E_INVALID_ARGUMENT);
    for (int round = 0; round < 3; ++round) {
        CHECK(QLN_StartListen("127.0.0.1", 0) == QLN_OK);
        CHECK(QLN_StartListen("127.0.0.1", 0) == QLN_E_ALREADY_LISTENING);
        for (int i = 0; i < 20; ++i) {
            QLN_HDEVICE device = QLN_Open_DeviceEx("E0001", 0, 0, 0, 0, 0);
            CHECK(device != NULL);
            CHECK(QLN_Close_DeviceEx(device) == QLN_OK);
        }
        CHECK(QLN_StopListen() == QLN_OK);
    }
    CHECK(QLN_StopListen() == QLN_E_NOT_LISTENING);
    CHECK(QLN_CleanUp() == QLN_OK);
    CHECK(sizeof(RecordFileEntry) == 104 && sizeof(SearchCriteria) == 20 && sizeof(DeviceStateInfo) == 64);
    printf("consumer: ok\n");
    return 0;
}
