// Prints the decoder library's version, as an application linked against it sees it.
#include "QUOLAN_Decoder.h"

#include <cstdio>

int main()
{
    std::printf("QUOLAN_Decoder %s\n", QL_GetDecoderSDKVersion());
    return 0;
}
