// Helpers shared by the libasf tests: temporary folders, external programs,
// reading a whole file through the C interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../TempDir.h"
#include "asf/asf.h"

namespace asftest {

using ::TempDir;

// Runs the command through the shell and returns everything it printed on standard output, read in
// 64 KiB chunks until end of stream. If the pipe cannot be opened the result is empty, and the
// command's exit status is not looked at.
inline std::string capture(const std::string &cmd)
{
    std::string out;
    FILE *p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

// True only when the shell reports exit status zero.
inline bool run(const std::string &cmd) { return std::system(cmd.c_str()) == 0; }

// The version query exits with zero only when an ffmpeg program can be started; all of its output
// is thrown away.
inline bool haveFfmpeg() { return run("ffmpeg -hide_banner -loglevel quiet -version >/dev/null 2>&1"); }

// A 4-second 176x144 25 fps H.264 clip (with a 440 Hz tone when audio) written
// by the ffmpeg program; args go between the inputs and the output name.
inline std::string makeClip(const TempDir &dir, const std::string &name, const std::string &args, bool audio)
{
    // The ".asf" extension is what makes ffmpeg pick the ASF muxer for the output.
    const std::string out = dir.file(name + ".asf");
    std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=176x144:rate=25";
    if (audio) cmd += " -f lavfi -i sine=frequency=440:sample_rate=8000";
    cmd += " -t 4 -c:v libx264 -g 25 -pix_fmt yuv420p " + args + " '" + out + "'";
    // An empty string tells the caller that ffmpeg failed.
    return run(cmd) ? out : std::string();
}

// A file that cannot be opened reads as an empty vector.
inline std::vector<uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Adler-32 over the bytes, comparable with ffprobe's adler32 data hash; both sums are kept modulo
// 65521. For the single byte 1: a = 2, b = 2, result 0x00020002.
inline uint32_t adler32(const uint8_t *d, size_t n)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + d[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Owns a copy of the frame's bytes, so it stays valid after the frame is handed back with
// ASF_FreeFrame.
struct FrameRecord {
    int stream = 0;
    bool key = false;
    int64_t timeMs = 0;
    std::vector<uint8_t> data;
};

// Every frame of the file in read order; rc receives the result that ended the reading.
inline std::vector<FrameRecord> readAll(ASF_READER r, int *rc = nullptr)
{
    std::vector<FrameRecord> frames;
    ASF_FRAME f;
    int res;
    // Any code other than ASF_OK ends the loop, and that code is what rc receives.
    while ((res = ASF_ReadFrame(r, &f)) == ASF_OK) {
        frames.push_back({f.stream_number, f.key_frame == 1, f.time_ms, {f.data, f.data + f.size}});
        // Each frame is freed right after it is copied, so at most one is held by the reader at a
        // time.
        ASF_FreeFrame(r, &f);
    }
    if (rc) *rc = res;
    return frames;
}

// If opening fails, rc gets the open code and the result is empty; otherwise the reader is
// destroyed once reading ends.
inline std::vector<FrameRecord> readAllFile(const std::string &path, int *rc = nullptr)
{
    ASF_READER r = nullptr;
    const int open = ASF_CreateReader(&r, path.c_str());
    if (open != ASF_OK) {
        if (rc) *rc = open;
        return {};
    }
    auto frames = readAll(r, rc);
    ASF_DestroyReader(r);
    return frames;
}

// One packet as ffprobe reports it.
struct ProbePacket {
    std::string type; // video, audio, data
    int64_t timeMs = 0;
    bool key = false;
    size_t size = 0;
    uint32_t adler = 0;
};

inline std::vector<ProbePacket> probePackets(const std::string &path)
{
    // The parser below expects the columns in the order type, dts, size, flags, hash. The p=0
    // option drops the section name from each row.
    const std::string out = capture("ffprobe -v error -show_packets -show_data_hash adler32 -show_entries "
                                    "packet=codec_type,dts,size,flags,data_hash -of csv=p=0 '" + path + "'");
    std::vector<ProbePacket> packets;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string x;
        while (std::getline(fields, x, ',')) f.push_back(x);
        // Rows with fewer than five fields are skipped rather than read as packets.
        if (f.size() < 5) continue;
        ProbePacket p;
        p.type = f[0];
        p.timeMs = std::atoll(f[1].c_str());
        p.size = std::strtoul(f[2].c_str(), nullptr, 10);
        // The flags column is a short string; a packet counts as key when it holds a 'K'.
        p.key = f[3].find('K') != std::string::npos;
        const size_t colon = f[4].find(':');
        // The hash reads as "adler32:" followed by hex digits. If there is no colon, npos + 1
        // wraps to 0 and the whole field is parsed.
        p.adler = static_cast<uint32_t>(std::strtoul(f[4].c_str() + (colon + 1), nullptr, 16));
        packets.push_back(p);
    }
    return packets;
}

} // namespace asftest
