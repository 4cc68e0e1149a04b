// The public header compiles as C and as C++ and gives both the same record layout.
#include "QUOLAN_Decoder.h"

#include <gtest/gtest.h>

#include <cstring>

// These arrays are defined in the C11 translation unit, so their values are the C compiler's view
// of the same records.
extern "C" const size_t ql_c_layout[];
extern "C" const size_t ql_c_layout_count;
extern "C" const uint32_t ql_c_tag;

TEST(PublicHeader, RecordLayoutIsTheSameInCAndCxx)
{
    const size_t cxx[] = {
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
    // The two lists must have equal length before they are compared entry by entry.
    ASSERT_EQ(ql_c_layout_count, sizeof(cxx) / sizeof(cxx[0]));
    for (size_t i = 0; i < ql_c_layout_count; ++i)
        EXPECT_EQ(ql_c_layout[i], cxx[i]) << "field " << i;
    // Fixed expectations: PlayTime is 32 bytes with usec_low at offset 24, MediaFrame is 16 bytes
    // and SupportFileNameLen sits at offset 264.
    EXPECT_EQ(ql_c_layout[0], 32u);
    EXPECT_EQ(ql_c_layout[1], 24u);
    EXPECT_EQ(ql_c_layout[3], 16u);
    EXPECT_EQ(ql_c_layout[7], 264u);
}

TEST(PublicHeader, FrameTagsAreLittleEndianCharacters)
{
    const char *names[] = {"00dc", "01dc", "01wb", "99dc"};
    const uint32_t tags[] = {QL_TAG_VIDEO_KEY, QL_TAG_VIDEO, QL_TAG_AUDIO, QL_TAG_SIDE_DATA};
    for (int i = 0; i < 4; ++i) {
        uint32_t fromBytes;
        // On a little-endian machine the first character becomes the lowest byte, so "00dc" reads
        // as 0x63643030.
        std::memcpy(&fromBytes, names[i], 4); // the build machine is little-endian
        EXPECT_EQ(tags[i], fromBytes) << names[i];
    }
    EXPECT_EQ(ql_c_tag, QL_TAG_VIDEO_KEY);
}
