// Test material for the video pipeline: H.264 clips of the recording generator's
// pictures, each carrying its frame number in the generator's frame mark (encoded
// with the ffmpeg program), an access-unit splitter for Annex B streams and
// picture comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../../TempDir.h"
#include "video/colour/Picture.h"
#include "video/osd/BitmapFonts.h"

namespace qltest {

using ::TempDir;

// Frame n of the generated clips: the recording generator's picture of channel 0,
// whose frame mark carries n.
void drawBarcodeFrame(int n, int width, int height, std::vector<uint8_t> &yuv420);
// Reads the frame number back from a decoded luma plane; -1 when there is no valid mark.
int readBarcode(const uint8_t *y, int stride, int width, int height);

// Writes an H.264 Annex B file of `frames` barcode pictures (no B-frames, a key
// frame every `gop` pictures). False when ffmpeg failed.
bool makeBarcodeClip(const std::string &path, int width, int height, int frames, int gop = 25);
// Encodes barcode pictures with the given ffmpeg output arguments (codec, format).
bool encodeBarcode(const std::string &path, int width, int height, int frames, const std::string &outputArgs);
// MPEG-4 Part 2 elementary stream of barcode pictures, split into frames (the
// first carries the stream headers).
std::vector<std::vector<uint8_t>> makeMpeg4Frames(const std::string &path, int width, int height, int frames);
// Encodes the given I420 pictures (width x height each) with ffmpeg output arguments.
bool encodeI420(const std::string &path, int width, int height, const std::vector<std::vector<uint8_t>> &frames,
                const std::string &outputArgs);
// An I420 picture of one colour per quadrant (Y, U, V of each).
std::vector<uint8_t> quadrantPicture(int width, int height, const int yuv[4][3]);

// Synthetic bitmap fonts: narrow glyph c has every row equal to c; wide glyphs
// are solid 16x16 blocks.
struct TestFonts {
    std::vector<uint8_t> narrow;
    std::vector<uint8_t> wide;
    TestFonts();
    ql::BitmapFonts fonts() const;
};

// Runs a shell command; true on exit status 0.
bool run(const std::string &command);

std::vector<uint8_t> readFile(const std::string &path);

// One access unit of an Annex B stream.
struct AccessUnit {
    size_t offset = 0;
    size_t length = 0;
    bool key = false;  // holds an IDR slice
};
std::vector<AccessUnit> splitAccessUnits(const std::vector<uint8_t> &stream);

double psnr(const uint8_t *a, const uint8_t *b, size_t bytes);

// The luma of the last picture a headless window holds (from its RGB), read as
// the frame-number barcode.
int barcodeOfRgb(const std::vector<uint8_t> &rgb, int width, int height);

}  // namespace qltest
