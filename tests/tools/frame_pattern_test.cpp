// The frame mark survives drawing and reading at every supported size.
#include "gen/frame_pattern.h"
#include "gen/video_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using recgen::FrameMark;

TEST(FrameMark, RoundTripsAtBothPictureSizes)
{
    for (const auto &[w, h] : {std::pair{704, 576}, std::pair{352, 288}, std::pair{176, 144}}) {
        std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4);
        for (uint32_t frame : {0u, 1u, 24u, 25u, 89999u, 0xFFFFFFu}) {
            for (int channel : {1, 2, 3, 4}) {
                recgen::VideoEncoder::DrawPicture(channel, frame, w, h, y.data(), w, u.data(), v.data(), w / 2);
                FrameMark m;
                ASSERT_TRUE(recgen::ReadFrameMark(y.data(), w, h, w, &m)) << w << " " << frame;
                EXPECT_EQ(m.frame, frame);
                EXPECT_EQ(m.channel, channel);
            }
        }
    }
}

TEST(FrameMark, RejectsPicturesWithoutAMark)
{
    std::vector<uint8_t> y(352 * 288, 128);
    FrameMark m;
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    // one flipped data block breaks the check bits
    recgen::DrawFrameMark(y.data(), 352, 288, 352, FrameMark{2, 1234});
    ASSERT_TRUE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    const int block = 352 / 44;
    for (int row = 0; row < 2 * block; ++row)
        for (int col = 0; col < block; ++col) {
            uint8_t &px = y[(block + row) * 352 + block + 5 * block + col];
            px = px > 128 ? 16 : 235;
        }
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    EXPECT_FALSE(recgen::ReadFrameMark(nullptr, 352, 288, 352, &m));
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 100, 80, 100, &m)); // too small to hold one
}

} // namespace
