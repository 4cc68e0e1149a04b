/* QUOLAN_Decoder: reading, playing and converting vehicle recorder recordings. */
#ifndef QUOLAN_DECODER_H
#define QUOLAN_DECODER_H

#if defined(__GNUC__)
#define QL_API __attribute__((visibility("default")))
#else
#define QL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version text, "1.00.02C.D". */
QL_API const char *QL_GetDecoderSDKVersion(void);

#ifdef __cplusplus
}
#endif

#endif
