/*
 * Reports the SDK version as a fixed string literal.
 */
#include "QUOLAN_Decoder.h"

const char *QL_GetDecoderSDKVersion(void)
{
    return "1.00.02C.D";
}
