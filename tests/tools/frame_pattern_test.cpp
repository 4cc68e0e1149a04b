// The frame mark survives drawing, scaling and reading at every supported size,
// and the camera pictures around it show the scene, the name and the time.
#include "gen/camera_scene.h"
#include "gen/frame_pattern.h"
#include "gen/picture_stamp.h"
#include "gen/video_encoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using recgen::FrameMark;

// A planar 4:2:0 picture. Luma is full size and each chroma plane is half size, rounded up; for
// example 175×143 gives 88×72.
struct Picture {
    int width, height;
    std::vector<uint8_t> y, u, v;
    Picture(int w, int h)
        : width(w), height(h), y(size_t(w) * h), u(size_t((w + 1) / 2) * ((h + 1) / 2)), v(u.size())
    {
    }
    void Draw(int channel, uint32_t frame, const recgen::PictureMoment &moment)
    {
        // The luma stride is the width, and the chroma stride is the rounded-up half width.
        recgen::VideoEncoder::DrawPicture(channel, frame, moment, width, height, y.data(), width, u.data(), v.data(),
                                          (width + 1) / 2);
    }
    // Compares only luma inside r. Both pictures must have the same width, and r must lie inside
    // them.
    bool SameIn(const Picture &o, const recgen::MarkRect &r) const
    {
        for (int row = r.y; row < r.y + r.height; ++row)
            for (int col = r.x; col < r.x + r.width; ++col)
                if (y[size_t(row) * width + col] != o.y[size_t(row) * width + col]) return false;
        return true;
    }
};

// Bilinear scaling of a luma plane, as a window's presentation does.
std::vector<uint8_t> Scale(const std::vector<uint8_t> &src, int sw, int sh, int dw, int dh)
{
    std::vector<uint8_t> out(size_t(dw) * dh);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Each destination pixel centre is mapped back into the source and clamped at zero.
            // For 704 to 352, x = 0 gives fx = 0.5 × 2 − 0.5 = 0.5, which blends source columns 0
            // and 1 equally.
            const double fx = std::max(0.0, (x + 0.5) * sw / dw - 0.5), fy = std::max(0.0, (y + 0.5) * sh / dh - 0.5);
            const int x0 = std::min(int(fx), sw - 1), y0 = std::min(int(fy), sh - 1);
            // At the last row or column the neighbour is clamped to the same pixel, so reads never
            // go past the plane.
            const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            const double ax = fx - x0, ay = fy - y0;
            auto at = [&](int px, int py) { return double(src[size_t(py) * sw + px]); };
            const double top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
            const double bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
            // The +0.5 rounds to the nearest value instead of truncating.
            out[size_t(y) * dw + x] = uint8_t(top * (1 - ay) + bottom * ay + 0.5);
        }
    return out;
}

TEST(FrameMark, RoundTripsAtEverySizeAndChannel)
{
    for (const auto &[w, h] : {std::pair{704, 576}, std::pair{352, 288}, std::pair{176, 144}, std::pair{1920, 1080}}) {
        Picture p(w, h);
        // One Picture is reused. Each Draw replaces the mark, which is read straight back, up to
        // the largest frame number tested, 0xFFFFFF.
        for (uint32_t frame : {0u, 1u, 24u, 25u, 89999u, 0xFFFFFFu}) {
            for (int channel : {0, 1, 2, 3, 4}) {
                p.Draw(channel, frame, recgen::DefaultMoment(frame));
                FrameMark m;
                ASSERT_TRUE(recgen::ReadFrameMark(p.y.data(), w, h, w, &m)) << w << " " << frame << " " << channel;
                EXPECT_EQ(m.frame, frame);
                EXPECT_EQ(m.channel, channel);
            }
        }
    }
}

TEST(FrameMark, StaysSmallInTheBottomRightCorner)
{
    for (const auto &[w, h] : {std::pair{704, 576}, std::pair{352, 288}}) {
        // The mark must lie in the bottom-right quarter, stay inside the picture, and cover under
        // 4% of its pixels. Each cell must also sit inside the area.
        const recgen::MarkRect area = recgen::FrameMarkArea(w, h);
        EXPECT_GT(area.x, w / 2);
        EXPECT_GT(area.y, h / 2);
        EXPECT_LE(area.x + area.width, w);
        EXPECT_LE(area.y + area.height, h);
        EXPECT_LT(double(area.width) * area.height, 0.04 * w * h) << w;
        for (int i = 0; i < recgen::kFrameMarkCells; ++i) {
            const recgen::MarkRect c = recgen::FrameMarkCell(w, h, i);
            EXPECT_GE(c.x, area.x);
            EXPECT_GE(c.y, area.y);
            EXPECT_LE(c.x + c.width, area.x + area.width);
            EXPECT_LE(c.y + c.height, area.y + area.height);
        }
    }
    // A width of 0 signals that nothing fits, both for a picture too small for a mark and for a
    // cell index one past the last.
    EXPECT_EQ(recgen::FrameMarkArea(100, 80).width, 0); // too small to hold one
    EXPECT_EQ(recgen::FrameMarkCell(352, 288, recgen::kFrameMarkCells).width, 0);
}

// Windows show pictures scaled to their size, also to another shape.
TEST(FrameMark, ReadsFromScaledPictures)
{
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {{704, 576, 352, 288}, {704, 576, 176, 144}, {352, 288, 704, 576}, {352, 288, 176, 288},
                 {704, 576, 640, 360}, {352, 288, 500, 400}};
    for (const Case &c : cases)
        for (int channel : {1, 2, 3, 4}) {
            Picture p(c.sw, c.sh);
            p.Draw(channel, 4321, recgen::DefaultMoment(4321));
            const std::vector<uint8_t> scaled = Scale(p.y, c.sw, c.sh, c.dw, c.dh);
            FrameMark m;
            ASSERT_TRUE(recgen::ReadFrameMark(scaled.data(), c.dw, c.dh, c.dw, &m))
                << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " channel " << channel;
            EXPECT_EQ(m.frame, 4321u);
            EXPECT_EQ(m.channel, channel);
        }
}

TEST(FrameMark, RejectsPicturesWithoutAMark)
{
    // A flat mid-grey plane carries no mark.
    std::vector<uint8_t> y(352 * 288, 128);
    FrameMark m;
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    // one flipped data cell breaks the check bits
    recgen::DrawFrameMark(y.data(), 352, 288, 352, FrameMark{2, 1234});
    ASSERT_TRUE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    const recgen::MarkRect cell = recgen::FrameMarkCell(352, 288, 8);
    for (int row = cell.y; row < cell.y + cell.height; ++row)
        for (int col = cell.x; col < cell.x + cell.width; ++col) {
            uint8_t &px = y[size_t(row) * 352 + col];
            // Every pixel of cell 8 is inverted: bright ones (above 128) become 16 and the rest
            // become 235.
            px = px > 128 ? 16 : 235;
        }
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 352, 288, 352, &m));
    // A null plane is refused rather than read.
    EXPECT_FALSE(recgen::ReadFrameMark(nullptr, 352, 288, 352, &m));
    EXPECT_FALSE(recgen::ReadFrameMark(y.data(), 100, 80, 100, &m)); // too small to hold one
}

TEST(CameraPicture, NamesTheCamera)
{
    EXPECT_EQ(recgen::CameraName(1), "CH1 FRONT");
    EXPECT_EQ(recgen::CameraName(2), "CH2 REAR");
    EXPECT_EQ(recgen::CameraName(3), "CH3 CABIN");
    EXPECT_EQ(recgen::CameraName(4), "CH4 SIDE");
    // The base second is 08:00:00 UTC, and adding 3 h and 61 s gives 11:01:01, so StampTime shows
    // UTC time.
    EXPECT_EQ(recgen::StampTime(1715500800 + 3 * 3600 + 61), "2024-05-12 11:01:01");
}

// The same moment draws the same bytes; the road moves with the metres driven,
// the stamp with the clock's second, and the cabin stands still.
TEST(CameraPicture, ChangesWithTheRoadAndTheClockOnly)
{
    const int w = 352, h = 288;
    const recgen::MarkRect stamp{0, 24, w / 2, 26};             // top-left, under the name: the time
    const recgen::MarkRect road{w / 4, h * 6 / 10, w / 2, h / 4}; // ahead of the bonnet
    recgen::PictureMoment at;
    at.clockMs = 1715500800000;
    at.distanceMetres = 100;
    // later differs only by one clock second and further only by 1.5 metres, so each Draw isolates
    // one input.
    recgen::PictureMoment later = at, further = at;
    later.clockMs += 1000;
    further.distanceMetres += 1.5;

    Picture a(w, h), b(w, h);
    a.Draw(1, 7, at);
    b.Draw(1, 7, at);
    // The same inputs must give byte-identical planes.
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
    b.Draw(1, 7, further);
    EXPECT_FALSE(a.SameIn(b, road));
    EXPECT_TRUE(a.SameIn(b, stamp));
    b.Draw(1, 7, later);
    EXPECT_TRUE(a.SameIn(b, road));
    EXPECT_FALSE(a.SameIn(b, stamp));

    // On channel 3 distance changes nothing, so the whole planes stay identical, but the stamp
    // still follows the clock.
    a.Draw(3, 7, at);
    b.Draw(3, 7, further);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.u, b.u);
    b.Draw(3, 7, later);
    EXPECT_FALSE(a.SameIn(b, stamp));

    // the side view moves everywhere outside the vehicle's flank
    a.Draw(4, 7, at);
    b.Draw(4, 7, further);
    // A block from the middle of the side view must change with distance.
    EXPECT_FALSE(a.SameIn(b, recgen::MarkRect{w / 2, h / 4, w / 4, h / 4}));
}

} // namespace
