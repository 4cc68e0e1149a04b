// SDL's disk audio driver for tests: played samples land in a file, recorded
// samples come from one. Each fixture works in its own temporary folder.
#pragma once

#include "../../TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace test {

// Tests call Record before opening a capture and Played after closing the output, since both go
// through the files named here.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        outFile = m_dir.file("played.raw");
        inFile = m_dir.file("recorded.raw");
        // Set in SetUp so the driver and its files are chosen before the test body opens any
        // device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outFile.c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", inFile.c_str(), 1);
    }
    void TearDown() override
    {
        // Later tests that do not use this fixture then open the dummy driver rather than this
        // fixture's files.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::vector<uint8_t> Played() const
    {
        std::ifstream f(outFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    void Record(const std::vector<int16_t> &samples) const
    {
        std::ofstream f(inFile, std::ios::binary);
        // Raw native-order 16-bit samples, two bytes each, with no header; each call replaces the
        // file.
        f.write(reinterpret_cast<const char *>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    }

    static bool WaitFor(const std::function<bool()> &done, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Polls every 5 ms and returns false only once timeoutMs (ten seconds by default) has
        // passed with done still false. done is always called at least once, so a condition that
        // is already true returns at once.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    TempDir m_dir;
    std::string outFile, inFile;
};

} // namespace test
