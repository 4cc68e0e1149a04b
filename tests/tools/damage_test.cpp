// Demo recordings cut short or with bytes flipped open or fail cleanly, and every
// read on them ends: no crash, no hang, no read or write outside a buffer (this
// test runs under AddressSanitizer in the sanitizer build).
#include "../decoder/recording/asf_fixture.h"
#include "gen/demo_disk.h"
#include "recording/CQLAsfFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path &p, const uint8_t *data, size_t size)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

// Opens the file and runs every kind of read and seek over it. Returns whether it opened.
bool exercise(const fs::path &p)
{
    CQLAsfFile r;
    int channels = 4;
    if (!r.Open(p.c_str(), &channels, nullptr)) {
        EXPECT_EQ(r.IsOpen(), 0);
        return false;
    }
    std::vector<uint8_t> buffer(64 * 1024);
    int length = 0;
    int reads = 0;
    for (int res; (res = r.ReadFrame(buffer.data(), buffer.size(), &length)) != 0 && reads < 100000; ++reads) {
        EXPECT_LE(length, static_cast<int>(buffer.size()));
        if (res == 1) {
            MediaFrameHeader h;
            EXPECT_TRUE(ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h));
            EXPECT_EQ(h.payloadSize() + 16, static_cast<size_t>(length));
        }
    }
    EXPECT_LT(reads, 100000);
    r.Rewind();
    for (int i = 0; i < 1000 && r.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1) != 0; ++i) {
    }
    r.SeekToEnd();
    for (int i = 0; i < 1000 && r.ReadPrevKeyFrame(buffer.data(), buffer.size(), &length, 1) != 0; ++i) {
    }
    // a damaged length may be anything: seek to a few places within it and past it
    const int64_t len = r.GetLength();
    for (int64_t s : {int64_t{0}, int64_t{1}, len / 2, len, len + 1, int64_t{2000000000}}) {
        if (r.SeekSecond(s)) r.ReadAudioFrames(buffer.data(), buffer.size(), &length, static_cast<int>(s % 2));
    }
    FrameType tag;
    int64_t ts;
    r.Rewind();
    for (int i = 0; i < 100000 && r.ReadPayload(buffer.data(), buffer.size(), &length, &tag, &ts) != 0; ++i) {
    }
    return true;
}

class Damage : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<recgen::DemoFile> files;

    void SetUp() override
    {
        recgen::DemoDiskOptions o;
        o.days = 1;
        o.channels = 1;
        o.minutes = 3.0 / 60;
        o.periodsPerDay = 2;
        o.smallPictures = true;
        files = recgen::WriteDemoDisk((dir.path() / "disk").string(), o);
        ASSERT_EQ(files.size(), 2u);
    }
};

TEST_F(Damage, TruncatedAtSixteenPoints)
{
    for (const recgen::DemoFile &f : files) {
        const std::vector<uint8_t> bytes = readAll(f.path);
        ASSERT_GT(bytes.size(), 1000u);
        ASSERT_TRUE(exercise(f.path));
        int opened = 0;
        for (int i = 0; i < 16; ++i) {
            const size_t cut = bytes.size() * static_cast<size_t>(i) / 16;
            const fs::path p = dir.path() / "cut" / fs::path(f.path).filename();
            fs::create_directories(p.parent_path());
            writeAll(p, bytes.data(), cut);
            opened += exercise(p) ? 1 : 0;
        }
        // cut anywhere past the header, the frames before the cut are still there
        EXPECT_GE(opened, 8) << f.path;
    }
}

// Copies of each file with `flips` random bytes changed: 1,000 flips break the
// headers as often as the data; a few flips leave the file open and damage frames.
void flipCopies(const std::vector<recgen::DemoFile> &files, const fs::path &dir, int flips, uint32_t seed)
{
    // ORX_DAMAGE_COPIES raises the number of damaged copies for a longer search.
    const char *copiesText = std::getenv("ORX_DAMAGE_COPIES");
    const int copies = copiesText && std::atoi(copiesText) > 0 ? std::atoi(copiesText) : 4;
    std::mt19937 random(seed);
    for (const recgen::DemoFile &f : files) {
        const std::vector<uint8_t> bytes = readAll(f.path);
        for (int copy = 0; copy < copies; ++copy) {
            std::vector<uint8_t> damaged = bytes;
            std::uniform_int_distribution<size_t> where(0, damaged.size() - 1);
            std::uniform_int_distribution<int> mask(1, 255);
            for (int flip = 0; flip < flips; ++flip) damaged[where(random)] ^= static_cast<uint8_t>(mask(random));
            const fs::path p = dir / "flip" / fs::path(f.path).filename();
            fs::create_directories(p.parent_path());
            writeAll(p, damaged.data(), damaged.size());
            exercise(p);
        }
    }
}

TEST_F(Damage, ThousandRandomByteFlips) { flipCopies(files, dir.path(), 1000, 20240512); }

TEST_F(Damage, AFewRandomByteFlips) { flipCopies(files, dir.path(), 8, 20240513); }

} // namespace
