// Recordings written by a general-purpose ASF writer (ffmpeg's): H.264 from
// libx264 with its parameter sets once in the stream header, never before the
// key frames, and MPEG-4 Part 2 with its configuration in the header only. They
// play, seek and snapshot like a recorder's own file.
#include "../TempDir.h"
#include "OrxRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orxtest::CliResult;
using orxtest::quote;
using orxtest::slurp;

constexpr int kPictures = 150; // 6 s at 25 a second, a key frame each second

// The video encoders of the recordings, as ffmpeg arguments.
const char *const kEncoders[] = {
    "-c:v libx264 -preset ultrafast -g 25 -bf 0 -pix_fmt yuv420p",
    "-c:v mpeg4 -flags +global_header -g 25 -bf 0 -q:v 3",
};

class ForeignAsf : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        recording = dir.path() / "2024-05-12" / "F08000000c100.asf";
        fs::create_directories(recording.parent_path());
        const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=352x288:rate=25 -frames:v " +
                                    std::to_string(kPictures) + " " + GetParam() + " -f asf " +
                                    quote(recording.string());
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    CliResult run(const std::string &arguments) { return orxtest::runOrx(dir.path(), arguments); }
    // The time stamps of the picture lines of orx play's output.
    static std::vector<long long> Stamps(const std::string &out)
    {
        std::vector<long long> stamps;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            long long at = 0, stamp = 0;
            if (line[0] != '#' && std::sscanf(line.c_str(), "%lld\t%lld", &at, &stamp) == 2)
                stamps.push_back(stamp);
        }
        return stamps;
    }

    TempDir dir;
    fs::path recording;
};

} // namespace

TEST_P(ForeignAsf, PlaysEveryPictureInOrder)
{
    const CliResult r = run("play " + quote(recording.string()) + " --headless");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long long> stamps = Stamps(r.out);
    ASSERT_EQ(stamps.size(), static_cast<size_t>(kPictures)) << r.out;
    for (size_t i = 0; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i], 1000 + 40000 * static_cast<long long>(i)) << "picture " << i;
}

TEST_P(ForeignAsf, SeeksAndSnapshotsTheRightPicture)
{
    // Play from second 3 starts at the key frame before it.
    CliResult r = run("play " + quote(recording.string()) + " --headless --from 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long long> stamps = Stamps(r.out);
    ASSERT_EQ(stamps.size(), static_cast<size_t>(kPictures - 50)) << r.out;
    EXPECT_EQ(stamps.front(), 2001000);

    // The picture shown at 2.5 s is picture 62 (at 2.481 s); against ffmpeg's
    // own decode of that picture.
    const fs::path shot = dir.path() / "shot.bmp", reference = dir.path() / "reference.bmp";
    r = run("snapshot " + quote(recording.string()) + " --at 2.5 -o " + quote(shot.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path log = dir.path() / "psnr.txt";
    const std::string decode = "ffmpeg -v error -y -i " + quote(recording.string()) +
                               " -vf 'select=eq(n\\,62)' -frames:v 1 -pix_fmt bgr24 " + quote(reference.string());
    ASSERT_EQ(std::system(decode.c_str()), 0);
    const std::string compare = "ffmpeg -hide_banner -i " + quote(shot.string()) + " -i " + quote(reference.string()) +
                                " -lavfi psnr -f null - 2> " + quote(log.string());
    ASSERT_EQ(std::system(compare.c_str()), 0);
    const std::string text = slurp(log);
    const size_t at = text.find("average:");
    ASSERT_NE(at, std::string::npos) << text;
    const double psnr = std::atof(text.c_str() + at + 8);
    EXPECT_GE(psnr, 35.0) << text;
}

INSTANTIATE_TEST_SUITE_P(Encoders, ForeignAsf, ::testing::ValuesIn(kEncoders));
