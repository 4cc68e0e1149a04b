// 24-bit BMP files: header fields, row padding, and an independent reader (the
// ffmpeg program) getting back the caller's pixels.
#include "../../TempDir.h"
#include "QUOLAN_Decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Fixture whose m_dir gives each test its own temporary folder. The helpers write into it, read
// files back as bytes, pull little-endian fields out of the header and compare the pixels with
// ffmpeg's decoding.
class Bmp : public ::testing::Test {
protected:
    // Builds a path inside the fixture's temporary folder, so tests never touch each other's
    // files.
    std::string Path(const char *name) const { return m_dir.file(name); }

    static std::vector<uint8_t> ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as raw bytes, because BMP headers and pixel data are binary. A file
        // that cannot be opened gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    static uint32_t U32(const std::vector<uint8_t> &b, size_t at)
    {
        // Builds a little-endian 32-bit field from four bytes. The top byte is widened to uint32_t
        // before the 24-bit shift so it cannot reach the sign bit of a promoted int. For example,
        // the bytes 46 00 00 00 give 70.
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
    }

    // Caller's pixels: bottom row first, B, G, R, rows packed.
    static std::vector<uint8_t> Pattern(int width, int height)
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7 + i / 3) & 0xFF);
        return pixels;
    }

    // ffmpeg's decoding of the file as packed BGR, top row first.
    std::vector<uint8_t> DecodeWithFfmpeg(const std::string &bmp) const
    {
        const std::string raw = bmp + ".raw";
        // Both paths are single-quoted so that spaces in the temporary folder survive the shell.
        const std::string cmd = "ffmpeg -v error -y -i '" + bmp + "' -f rawvideo -pix_fmt bgr24 '" + raw + "'";
        if (std::system(cmd.c_str()) != 0)
            return {};
        return ReadFile(raw);
    }

    static std::vector<uint8_t> FlipRows(const std::vector<uint8_t> &pixels, int width, int height)
    {
        const size_t row = static_cast<size_t>(width) * 3;
        std::vector<uint8_t> flipped;
        // Reverses the row order because the caller's rows are bottom-first and ffmpeg's are
        // top-first. Rows are width * 3 bytes with no padding on either side.
        for (int y = height - 1; y >= 0; --y)
            flipped.insert(flipped.end(), pixels.begin() + y * row, pixels.begin() + (y + 1) * row);
        return flipped;
    }

    TempDir m_dir;
};

// Each 2-pixel row is 6 bytes, padded to 8, so the file is 54 header bytes plus 2 * 8 = 70.
TEST_F(Bmp, TwoByTwoIsPaddedToSeventyBytes)
{
    const std::vector<uint8_t> pixels = Pattern(2, 2);
    const std::string path = Path("small.bmp");
    ASSERT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 2, 2), 1);
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), 70u);
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), 2u);
    EXPECT_EQ(U32(file, 22), 2u);
    // The plane count and bit count are 16-bit little-endian fields.
    EXPECT_EQ(file[26] | (file[27] << 8), 1);
    EXPECT_EQ(file[28] | (file[29] << 8), 24);
    EXPECT_EQ(U32(file, 34), 16u);
    // each 6-byte row followed by two zero bytes
    const std::vector<uint8_t> expected = {pixels[0], pixels[1], pixels[2], pixels[3], pixels[4],  pixels[5],
                                           0,         0,         pixels[6], pixels[7], pixels[8],  pixels[9],
                                           pixels[10], pixels[11], 0,      0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), expected);
    EXPECT_EQ(DecodeWithFfmpeg(path), FlipRows(pixels, 2, 2));
}

// At 704 pixels a row is 2112 bytes, a multiple of 4, so the image is exactly width * height * 3
// bytes after the 54-byte header.
TEST_F(Bmp, WidthsWithWholeWordRowsAreWrittenUnpadded)
{
    const std::vector<uint8_t> pixels = Pattern(704, 576);
    const std::string path = Path("d1.bmp");
    ASSERT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 704, 576), 1);
    const std::vector<uint8_t> file = ReadFile(path);
    ASSERT_EQ(file.size(), 704u * 576 * 3 + 54);
    EXPECT_EQ(U32(file, 2), 704u * 576 * 3 + 54);
    EXPECT_EQ(U32(file, 34), 704u * 576 * 3);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54)) << "the caller's bytes unchanged";
    EXPECT_EQ(DecodeWithFfmpeg(path), FlipRows(pixels, 704, 576));
}

TEST_F(Bmp, OddWidthsReadBackExactly)
{
    // Rows of 3, 9, 15 and 1053 bytes all need padding, up to 4, 12, 16 and 1056 bytes.
    for (int width : {1, 3, 5, 351}) {
        const int height = 7;
        const std::vector<uint8_t> pixels = Pattern(width, height);
        const std::string path = Path(("odd" + std::to_string(width) + ".bmp").c_str());
        ASSERT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, width, height), 1);
        // Rounds the row length up to a multiple of 4. For width 5: (15 + 3) / 4 * 4 = 16.
        const size_t padded = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(ReadFile(path).size(), padded * height + 54) << width;
        EXPECT_EQ(DecodeWithFfmpeg(path), FlipRows(pixels, width, height)) << width;
    }
}

TEST_F(Bmp, BadArgumentsWriteNothing)
{
    const std::vector<uint8_t> pixels = Pattern(4, 4);
    const std::string path = Path("bad.bmp");
    EXPECT_EQ(QL_Save2BMPFile(nullptr, pixels.data(), 0, 4, 4), 0);
    EXPECT_EQ(QL_Save2BMPFile("", pixels.data(), 0, 4, 4), 0);
    EXPECT_EQ(QL_Save2BMPFile(path.c_str(), nullptr, 0, 4, 4), 0);
    EXPECT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 0, 4), 0);
    EXPECT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 4, -1), 0);
    // 0x7FFFFFFF squared times 3 bytes does not fit the 32-bit size fields of the header.
    EXPECT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 0x7FFFFFFF, 0x7FFFFFFF), 0) << "over 4 GiB";
    // access fails when nothing was created at bad.bmp by any of the calls above.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // The subfolder does not exist, so the file cannot be created.
    EXPECT_EQ(QL_Save2BMPFile(Path("missing/x.bmp").c_str(), pixels.data(), 0, 4, 4), 0);
}

TEST_F(Bmp, AFailedWriteLeavesTheTargetAndNoTemporary)
{
    const std::vector<uint8_t> pixels = Pattern(4, 4);
    const std::string path = Path("keep.bmp");
    ASSERT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 4, 4), 1);
    // The 70-byte size proves that the 2x2 image replaced the 4x4 one, which would be 4 * 12 + 54
    // = 102 bytes.
    ASSERT_EQ(QL_Save2BMPFile(path.c_str(), pixels.data(), 0, 2, 2), 1) << "an existing file is replaced";
    EXPECT_EQ(ReadFile(path).size(), 70u);
    // A target that cannot be replaced (a folder) fails after the temporary file
    // was written; the folder stays and the temporary file is gone.
    const std::string folder = Path("folder.bmp");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(QL_Save2BMPFile(folder.c_str(), pixels.data(), 0, 4, 4), 0);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    int entries = 0;
    // Counts names that do not start with '.', which leaves out "." and "..". Any other file left
    // behind would raise the count above 2.
    DIR *dir = opendir(m_dir.path().c_str());
    while (dirent *e = readdir(dir))
        entries += e->d_name[0] != '.';
    closedir(dir);
    EXPECT_EQ(entries, 2) << "keep.bmp and folder.bmp only";
}

} // namespace
