/*
 * Builds material for the video tests: I420 pictures carrying a frame-number mark, encoded into
 * clips by piping raw frames to an ffmpeg child process, plus helpers that split encoded streams,
 * compare pictures and read the mark back. drawBarcodeFrame feeds encodeBarcode, which the clip
 * makers call with codec-specific arguments. makeMpeg4Frames re-reads its output file and cuts it
 * into frames, and splitAccessUnits does the same job for H.264 Annex B bytes. readBarcode and
 * barcodeOfRgb close the loop by recovering the frame number from decoded luma or RGB.
 */
#include "VideoTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "gen/frame_pattern.h"
#include "gen/video_encoder.h"
#include "video/colour/ColourConvert.h"

namespace qltest {

void drawBarcodeFrame(int n, int width, int height, std::vector<uint8_t> &yuv)
{
    const size_t ySize = size_t(width) * height;
    const int cw = width / 2, ch = height / 2;
    // I420 layout is full-size Y, then U and V at half width and half height. For 352x288 that is
    // 101376 + 2 x 25344 = 152064 bytes.
    yuv.assign(ySize + size_t(cw) * ch * 2, 0);
    uint8_t *y = yuv.data();
    uint8_t *u = y + ySize;
    // Draws the picture of channel 0 for frame number n; the chroma stride is the half width.
    recgen::VideoEncoder::DrawPicture(0, static_cast<uint32_t>(n), width, height, y, width, u, u + size_t(cw) * ch,
                                      cw);
}

int readBarcode(const uint8_t *y, int stride, int width, int height)
{
    recgen::FrameMark mark;
    return recgen::ReadFrameMark(y, width, height, stride, &mark) ? static_cast<int>(mark.frame) : -1;
}

bool run(const std::string &command)
{
    // std::system returns -1 when no shell could be started. A command that is killed or exits
    // non-zero also counts as a failure.
    const int rc = std::system(command.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

bool encodeBarcode(const std::string &path, int width, int height, int frames, const std::string &outputArgs)
{
    // Raw frames arrive on stdin at 25 fps, and the output path is wrapped in single quotes for
    // the shell.
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(width) + "x" +
                                std::to_string(height) + " -r 25 -i - " + outputArgs + " '" + path + "'";
    FILE *pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    std::vector<uint8_t> frame;
    bool ok = true;
    for (int n = 0; n < frames && ok; ++n) {
        drawBarcodeFrame(n, width, height, frame);
        // Writing stops at the first short write, but pclose still runs so ffmpeg is reaped.
        ok = std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
    }
    const int rc = pclose(pipe);
    return ok && rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

bool encodeI420(const std::string &path, int width, int height, const std::vector<std::vector<uint8_t>> &frames,
                const std::string &outputArgs)
{
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s " + std::to_string(width) + "x" +
                                std::to_string(height) + " -r 25 -i - " + outputArgs + " '" + path + "'";
    FILE *pipe = popen(command.c_str(), "w");
    if (!pipe)
        return false;
    bool ok = true;
    for (const auto &frame : frames)
        ok = ok && std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
    const int rc = pclose(pipe);
    return ok && rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

std::vector<uint8_t> quadrantPicture(int width, int height, const int yuv[4][3])
{
    const int cw = width / 2, ch = height / 2;
    std::vector<uint8_t> out(size_t(width) * height + size_t(cw) * ch * 2);
    uint8_t *y = out.data();
    uint8_t *u = y + size_t(width) * height;
    uint8_t *v = u + size_t(cw) * ch;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            y[size_t(r) * width + c] = uint8_t(yuv[(r >= height / 2) * 2 + (c >= width / 2)][0]);
    for (int r = 0; r < ch; ++r)
        for (int c = 0; c < cw; ++c) {
            const int q = (r >= ch / 2) * 2 + (c >= cw / 2);
            u[size_t(r) * cw + c] = uint8_t(yuv[q][1]);
            v[size_t(r) * cw + c] = uint8_t(yuv[q][2]);
        }
    return out;
}

// The narrow font holds 256 glyphs of 16 one-byte rows. The wide font holds kWideGlyphs glyphs of
// 32 bytes, all 0xFF, so each glyph is a solid block.
TestFonts::TestFonts() : narrow(4096), wide(size_t(ql::BitmapFonts::kWideGlyphs) * 32, 0xFF)
{
    // Every row of glyph c is the byte c, so 'A' (0x41) lights the same two columns in all 16
    // rows.
    for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r)
            narrow[size_t(c) * 16 + r] = uint8_t(c);
}

// The returned BitmapFonts points into this object's vectors, so it must not outlive them.
ql::BitmapFonts TestFonts::fonts() const
{
    ql::BitmapFonts f;
    f.narrow = narrow.data();
    f.narrowSize = narrow.size();
    f.wide = wide.data();
    f.wideSize = wide.size();
    return f;
}

bool makeBarcodeClip(const std::string &path, int width, int height, int frames, int gop)
{
    // -bf 0 keeps decode order equal to display order, and -f h264 writes a raw Annex B stream.
    return encodeBarcode(path, width, height, frames,
                         "-c:v libx264 -preset ultrafast -crf 20 -bf 0 -threads 1 -g " + std::to_string(gop) +
                             " -f h264");
}

std::vector<std::vector<uint8_t>> makeMpeg4Frames(const std::string &path, int width, int height, int frames)
{
    std::vector<std::vector<uint8_t>> out;
    if (!encodeBarcode(path, width, height, frames, "-c:v mpeg4 -q:v 2 -bf 0 -g 12 -threads 1 -f m4v"))
        return out;
    const std::vector<uint8_t> s = readFile(path);
    size_t begin = 0;
    bool seenVop = false;
    // Cuts the stream at each VOP start code 00 00 01 B6. The first cut is skipped, so the headers
    // before the first VOP stay with the first frame.
    for (size_t i = 0; i + 4 <= s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && s[i + 3] == 0xB6) {
            if (seenVop) {
                out.emplace_back(s.begin() + long(begin), s.begin() + long(i));
                begin = i;
            }
            seenVop = true;
        }
    }
    // The last frame runs to the end of the stream. With no VOP at all the result is empty, as it
    // is when encoding fails.
    if (seenVop)
        out.emplace_back(s.begin() + long(begin), s.end());
    return out;
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<AccessUnit> splitAccessUnits(const std::vector<uint8_t> &s)
{
    // NAL unit starts (the position after each 00 00 01).
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i + 3);
            // Steps past the start code; the loop's own increment then resumes the scan after the
            // 01.
            i += 2;
        }
    std::vector<AccessUnit> units;
    AccessUnit current;
    bool open = false;
    bool haveSlice = false;
    auto nalBegin = [&](size_t start) {  // include the start code and a leading zero byte
        size_t b = start - 3;
        // A zero just before a 3-byte start code makes it the 4-byte form 00 00 00 01.
        if (b > 0 && s[b - 1] == 0)
            --b;
        return b;
    };
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t st = starts[k];
        // A start code at the very end has no NAL header byte after it.
        if (st >= s.size())
            break;
        // The low 5 bits of the NAL header are the type: 1 and 5 are slices (5 is IDR), 6 SEI, 7
        // SPS, 8 PPS and 9 an access unit delimiter.
        const int type = s[st] & 0x1F;
        const bool slice = type == 1 || type == 5;
        // first_mb_in_slice is Exp-Golomb coded, so a leading 1 bit means it is 0, marking the
        // first slice of a picture.
        const bool firstSlice = slice && st + 1 < s.size() && (s[st + 1] & 0x80);
        // A new unit starts only once the current one holds a slice, so SPS, PPS and SEI ahead of
        // a picture stay with that picture.
        const bool startsUnit = (haveSlice && (firstSlice || type == 9 || type == 7 || type == 8 || type == 6));
        if (!open || startsUnit) {
            if (open) {
                current.length = nalBegin(st) - current.offset;
                units.push_back(current);
            }
            current = AccessUnit{};
            current.offset = nalBegin(st);
            open = true;
            haveSlice = false;
        }
        if (slice)
            haveSlice = true;
        if (type == 5)
            current.key = true;
    }
    // The last unit runs to the end of the stream; with no start codes the list is empty.
    if (open) {
        current.length = s.size() - current.offset;
        units.push_back(current);
    }
    return units;
}

double psnr(const uint8_t *a, const uint8_t *b, size_t bytes)
{
    double se = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const double d = double(a[i]) - double(b[i]);
        se += d * d;
    }
    // Identical input, including zero bytes, reports 99 dB instead of dividing by zero.
    if (se == 0)
        return 99.0;
    // Mean squared error is compared against 255^2: a difference of 1 in every byte gives 10 x
    // log10(65025) ≈ 48.1 dB.
    return 10.0 * std::log10(255.0 * 255.0 / (se / double(bytes)));
}

int barcodeOfRgb(const std::vector<uint8_t> &rgb, int width, int height)
{
    std::vector<uint8_t> luma(size_t(width) * height);
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = uint8_t(ql::rgbToYuvBt601(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]).y);
    return readBarcode(luma.data(), width, width, height);
}

}  // namespace qltest
