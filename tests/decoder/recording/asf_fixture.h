// Small ASF recordings written frame by frame for the reader tests, in a private
// temporary folder removed afterwards.
#ifndef ORX_TESTS_ASF_FIXTURE_H
#define ORX_TESTS_ASF_FIXTURE_H

#include "../../TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class Stream { Video, Audio, Side };

struct TestFrame {
    Stream stream;
    int64_t ms;
    bool key;
    uint32_t size;
};

// The payload a fixture frame carries: its index in the list repeated, so a test
// can tell which frame it got.
std::vector<uint8_t> FixturePayload(size_t index, uint32_t size);
// Writes the frames (video, audio and side-data streams set up); creation time in
// seconds since 1970. Creates the parent folders. Fails the test on error.
void WriteFixtureAsf(const std::filesystem::path &path, const std::vector<TestFrame> &frames,
                     int64_t creationUnixSeconds);
// Video at 25 frames a second with a key frame every second, audio every 100 ms,
// side data every 200 ms, for the given number of seconds.
std::vector<TestFrame> RegularFrames(int seconds, int64_t firstMs = 0);

// A file name of the older ".mad" layout: 2011-05-12, 10:20:30 to 11:20:30, rate
// digits 0000 and standard flag 1 (30 frames a second).
inline std::string OlderMadName()
{
    std::string name(39, '_');
    name.replace(0, 6, "110512");
    name.replace(11, 4, "0000");
    name.replace(16, 6, "102030");
    name.replace(23, 6, "112030");
    name.replace(30, 1, "1");
    name.replace(35, 4, ".mad");
    return name;
}

#endif
