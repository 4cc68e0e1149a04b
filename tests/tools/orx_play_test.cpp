// orx play and orx snapshot on a generated recording.
#include "../decoder/recording/asf_fixture.h"
#include "OrxRun.h"
#include "gen/frame_pattern.h"
#include "gen/recording_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using orxtest::CliResult;
using orxtest::quote;
using orxtest::slurp;

class OrxPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording goes into a subfolder, so create_directories makes that folder before
        // WriteRecording writes the file there.
        recording = dir.path() / "2024-03-05" / "F12000000c1n.asf";
        fs::create_directories(recording.parent_path());
        recgen::RecordingPlan plan;
        plan.path = recording.string();
        // The plan is four seconds long, so it holds pictures from 0 s to just under 4 s, one
        // every 40 ms.
        plan.startUnixSeconds = 1709640000;
        plan.durationSeconds = 4;
        recgen::WriteRecording(plan);
    }
    CliResult run(const std::string &arguments) { return orxtest::runOrx(dir.path(), arguments); }
    // The frame number a 24-bit bottom-up BMP shows.
    static long MarkOf(const fs::path &bmp)
    {
        // Returns -2 for a file too short for the 54-byte BMP file and info headers, or too short
        // for the pixel rows those headers describe, and -1 for a picture whose frame mark cannot
        // be read.
        const std::string b = slurp(bmp);
        if (b.size() < 54)
            return -2;
        // Reads a little-endian 32-bit value at byte offset o, as BMP stores its header fields.
        auto u32 = [&](size_t o) { return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 | uint32_t(uint8_t(b[o + 3])) << 24; };
        const int w = int(u32(18)), h = int(u32(22));
        // The pixel data starts at the offset stored at byte 10, and each row is padded to a
        // multiple of 4 bytes; for example, w = 10 gives 30 bytes of pixels and a row of (30 + 3)
        // / 4 * 4 = 32.
        const size_t offset = u32(10), row = (size_t(w) * 3 + 3) / 4 * 4;
        if (b.size() < offset + row * size_t(h))
            return -2;
        std::vector<uint8_t> luma(size_t(w) * h);
        // Rows are stored bottom-up, so image row y is file row h - 1 - y. The middle byte of each
        // 3-byte pixel (green in BMP's blue-green-red order) is the brightness handed to
        // ReadFrameMark.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                luma[size_t(y) * w + x] = uint8_t(b[offset + row * size_t(h - 1 - y) + size_t(x) * 3 + 1]);
        recgen::FrameMark mark;
        // The stride passed equals the width, because luma is packed with no row padding.
        return recgen::ReadFrameMark(luma.data(), w, h, w, &mark) ? long(mark.frame) : -1;
    }

    // The frame number a JPEG shows; -2 when it does not decode.
    static long JpegMarkOf(const fs::path &jpg)
    {
        FILE *f = std::fopen(jpg.c_str(), "rb");
        // A missing file gives -2, the same value as a file that does not decode as a JPEG.
        if (!f)
            return -2;
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f);
        if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
            jpeg_destroy_decompress(&cinfo);
            std::fclose(f);
            return -2;
        }
        // Asking libjpeg for grayscale output gives one byte per pixel, so the buffer has the same
        // packed layout that MarkOf builds from a BMP.
        cinfo.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&cinfo);
        const int w = int(cinfo.output_width), h = int(cinfo.output_height);
        std::vector<uint8_t> luma(size_t(w) * h);
        // Each pass decodes one scanline straight into its own row of the buffer, indexed by
        // output_scanline.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = luma.data() + size_t(cinfo.output_scanline) * w;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(f);
        recgen::FrameMark mark;
        return recgen::ReadFrameMark(luma.data(), w, h, w, &mark) ? long(mark.frame) : -1;
    }

    TempDir dir;
    fs::path recording;
};

} // namespace

// With --from 1 --until 3, play must print tab-separated lines of wall milliseconds, picture stamp
// and channel, and it skips blank lines and lines that start with '#'.
TEST_F(OrxPlay, PrintsEveryPictureInOrderAndTheEndOnce)
{
    const CliResult r = run("play " + quote(recording.string()) + " --headless --from 1 --until 3");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::vector<long long> stamps;
    long long lastMs = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        long long ms = 0, stamp = 0;
        int channel = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lld\t%lld\t%d", &ms, &stamp, &channel), 3) << line;
        // The wall times may repeat but must never go backward.
        EXPECT_GE(ms, lastMs);
        EXPECT_EQ(channel, 0);
        lastMs = ms;
        stamps.push_back(stamp);
    }
    // Two seconds at one picture per 40 ms gives about 50 pictures; a floor of 40 leaves room at
    // either end of the range.
    ASSERT_GE(stamps.size(), 40u) << r.out;
    // The stamps are microseconds from the start of the recording. Playback may begin at a key
    // frame just before or at 1 s, but never a tenth of a second later.
    EXPECT_LT(stamps.front(), 1100000) << "starts at the key frame of second 1";
    EXPECT_LE(stamps.back(), 3000000);
    // Each step of exactly 40000 us means no picture is skipped or repeated between the first and
    // last printed stamp.
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i] - stamps[i - 1], 40000) << i;

    const CliResult whole = run("play " + quote(recording.string()) + " --headless");
    ASSERT_EQ(whole.status, 0) << whole.err;
    size_t ends = 0;
    // The search restarts one character past each hit, so the loop counts every occurrence of the
    // end marker.
    for (size_t at = whole.out.find("\tend\t"); at != std::string::npos; at = whole.out.find("\tend\t", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << whole.out;
}

TEST_F(OrxPlay, SnapshotWritesThePictureShownAtThatMoment)
{
    const fs::path bmp = dir.path() / "shot.bmp";
    // The expected picture is the last one at or before the time, one per 40 ms: 2.5 s / 0.04 =
    // 62.5 gives 62, 1 s gives exactly 25, 1.01 s still shows 25, 0.99 s gives 24.75 and so 24,
    // and 0.1 s gives 2.
    for (const auto &[at, frame] : std::vector<std::pair<std::string, long>>{{"2.5", 62}, {"1", 25}, {"1.01", 25}, {"0.99", 24}, {"0.1", 2}}) {
        // The same output path is written again on each pass, so each check reads the picture from
        // that pass.
        const CliResult r = run("snapshot " + quote(recording.string()) + " --at " + at + " -o " + quote(bmp.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(MarkOf(bmp), frame) << "at " << at;
    }
}

// The same moments written as JPEG files.
TEST_F(OrxPlay, SnapshotWritesAJpegOfThePictureShown)
{
    const fs::path jpg = dir.path() / "shot.jpg";
    for (const auto &[at, frame] : std::vector<std::pair<std::string, long>>{{"2.5", 62}, {"0.99", 24}}) {
        const CliResult r = run("snapshot " + quote(recording.string()) + " --at " + at + " -o " + quote(jpg.string()));
        ASSERT_EQ(r.status, 0) << r.err;
        // The leading two bytes are checked first, so an output in the wrong format fails here and
        // not as a decode failure below.
        EXPECT_EQ(slurp(jpg).substr(0, 2), "\xFF\xD8");
        EXPECT_EQ(JpegMarkOf(jpg), frame) << "at " << at;
    }
    // A .png output name is an argument error (status 2), while a .jpg in a folder that does not
    // exist fails at run time (status 1).
    EXPECT_EQ(run("snapshot " + quote(recording.string()) + " --at 1 -o " + quote((dir.path() / "x.png").string()))
                  .status,
              2);
    EXPECT_EQ(run("snapshot " + quote(recording.string()) + " --at 1 -o " +
                  quote((dir.path() / "no/dir/x.jpg").string()))
                  .status,
              1);
}

TEST_F(OrxPlay, WrongArgumentsAndBrokenFiles)
{
    // Status 2 marks bad arguments: play without --headless, a --from value past the four seconds,
    // snapshot without -o, and a channel that does not exist.
    EXPECT_EQ(run("play " + quote(recording.string())).status, 2) << "--headless is required";
    EXPECT_EQ(run("play " + quote(recording.string()) + " --headless --from 99").status, 2);
    EXPECT_EQ(run("snapshot " + quote(recording.string()) + " --at 1").status, 2) << "no -o";
    EXPECT_EQ(run("snapshot " + quote(recording.string()) + " --at 1 -o x.bmp --channel 9").status, 2);
    const fs::path junk = dir.path() / "junk.asf";
    // The file holds only a few text bytes, so play must fail with status 1 and say why on stderr.
    std::ofstream(junk) << "junk";
    const CliResult r = run("play " + quote(junk.string()) + " --headless");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(run("snapshot " + quote(recording.string()) + " --at 1 -o " + quote((dir.path() / "no/dir/x.bmp").string())).status, 1);
}
