// A long H.264 recording pushed as MediaFrames (16-byte header push, payload
// push) through the stream parser into a channel decoder that decodes and shows
// every frame, against the same access units decoded and shown directly. The
// ratio is the cost of parsing and queueing on the decoding pipeline.
//
// Usage: bench_stream_push [frames=3000] [width=352] [height=288]
// (90000 frames is one hour at 25 fps.)
#include "support/LibraryLock.h"
#include "stream/CChDecoder.h"
#include "stream/StreamParser.h"
#include "stream/StreamTags.h"
#include "video/display/ChannelVideo.h"

#include "ql/headless_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the whole file in 64 KiB chunks; a file that cannot be opened gives an empty vector, and a
// read error ends the loop, keeping what was read so far.
std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::vector<uint8_t> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// One access unit as a byte range into the stream buffer, and whether it holds an IDR slice.
struct Unit {
    size_t offset, length;
    bool key;
};

// Splits an Annex B stream at its access-unit delimiters.
std::vector<Unit> Split(const std::vector<uint8_t> &s)
{
    // Finds each four-byte start code followed by a NAL of type 9 (access unit delimiter); the i +
    // 4 bound keeps s[i + 4] in range, and bytes before the first delimiter belong to no unit.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 < s.size(); ++i)
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 0 && s[i + 3] == 1 && (s[i + 4] & 0x1F) == 9)
            starts.push_back(i);
    std::vector<Unit> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // A unit runs up to the next delimiter, the last one to the end of the stream.
        size_t end = k + 1 < starts.size() ? starts[k + 1] : s.size();
        bool key = false;
        // Looks for a three-byte start code followed by NAL type 5 (IDR slice); a four-byte start
        // code is found too, because its last three bytes are 00 00 01.
        for (size_t i = starts[k]; i + 4 < end; ++i)
            if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1 && (s[i + 3] & 0x1F) == 5) {
                key = true;
                break;
            }
        units.push_back({starts[k], end - starts[k], key});
    }
    return units;
}

// Hands video to PutFrame with the parsed tag and time and audio to InputAudio, drops everything
// else, and reports every slot as running.
class DecoderSink : public ql::StreamSink {
public:
    explicit DecoderSink(CChDecoder &d) : m_d(d) {}
    void Video(int, const uint8_t *data, int length, uint32_t tag, uint64_t time) override
    {
        m_d.PutFrame(data, length, tag, time);
    }
    void Audio(int, const uint8_t *data, int length) override { m_d.InputAudio(data, length); }
    void Region(int, const uint8_t *, int) override {}
    void Alarm(const uint8_t *, int) override {}
    void CameraMask(int) override {}
    void ChannelChange(int) override {}
    bool SlotRunning(int) override { return true; }

private:
    CChDecoder &m_d;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 352;
    const int height = argc > 3 ? std::atoi(argv[3]) : 288;
    // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
    char dir[] = "/tmp/orx-stream-bench-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string clip = std::string(dir) + "/clip.264";
    // aud=1 makes x264 write a delimiter before each frame, which Split needs; -bf 0 keeps decode
    // order equal to display order, and -g 25 gives one key unit per 25.
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                            std::to_string(height) + ":rate=25 -frames:v " + std::to_string(frames) +
                            " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -threads 1 -bf 0 -g 25 -x264-params aud=1 -f h264 '" + clip + "'";
    std::printf("encoding %d frames of %dx%d with ffmpeg...\n", frames, width, height);
    if (std::system(cmd.c_str()) != 0)
        return 1;
    const std::vector<uint8_t> stream = ReadAll(clip);
    const std::vector<Unit> units = Split(stream);
    // The clip is deleted once read: units index into the stream vector, not the file.
    std::remove(clip.c_str());
    rmdir(dir);
    std::printf("%zu access units, %zu bytes\n", units.size(), stream.size());

    // Each measurement runs twice, in turn, and the second round counts, so that
    // neither side pays for warming up the codec and the caches.
    double refFps = 0, pipeFps = 0;
    size_t shown = 0, refPresented = 0, pipePresented = 0;
    // Both rounds overwrite the results, so only the second round's figures are printed.
    for (int round = 0; round < 2; ++round) {
        // Reference: decode and show each access unit directly.
        ql::HeadlessWindow refWindow(width, height, true);
        ql::ChannelVideo video(ql::LibraryLock());
        video.setWindow(refWindow.handle());
        auto t0 = Clock::now();
        for (const Unit &u : units)
            video.showH264(stream.data() + u.offset, u.length, u.key);
        auto t1 = Clock::now();
        // For example, 3000 units in 2 s gives 1500 frames/s.
        refFps = static_cast<double>(units.size()) / Seconds(t0, t1);
        refPresented = refWindow.present_count();

        // Pipeline: header and payload pushes through the parser, the frame queue
        // and DecodeStep.
        ql::HeadlessWindow window(width, height, true);
        CChDecoder decoder(6, 12);
        if (!decoder.Init())
            return 1;
        decoder.SetWindow(window.handle());
        DecoderSink sink(decoder);
        ql::StreamParserState state;
        state.type = 6;
        // Holds the unparsed remainder plus the next push, so that sum must stay within 1 MiB.
        std::vector<uint8_t> parse(1048576);
        int used = 0;
        auto push = [&](const uint8_t *data, size_t n) {
            std::memcpy(parse.data() + used, data, n);
            used += static_cast<int>(n);
            // ParseStream's result becomes the new fill level, so any bytes it has not consumed
            // stay at the front for the next push.
            used = ql::ParseStream(state, parse.data(), used, static_cast<int>(parse.size()), sink);
        };
        shown = 0;
        t0 = Clock::now();
        for (size_t i = 0; i < units.size(); ++i) {
            const Unit &u = units[i];
            uint8_t header[16];
            const uint32_t tag = u.key ? ql::kTagVideoKey : ql::kTagVideo;
            // Times start at 1,000,000 and step by 40000, which is 40 ms per frame at 25 fps if
            // the unit is microseconds.
            const uint64_t time = 1000000 + i * 40000;
            // The header is tag, payload length plus 8 (the two time words), then the time's low
            // and high 32 bits; a 1200-byte unit gives 1208.
            const uint32_t words[4] = {tag, static_cast<uint32_t>(u.length + 8), static_cast<uint32_t>(time),
                                       static_cast<uint32_t>(time >> 32)};
            std::memcpy(header, words, 16);
            // Header and payload go in separate pushes, so the parser also sees a header whose
            // payload has not yet arrived.
            push(header, 16);
            push(stream.data() + u.offset, u.length);
            // Decodes everything queued so far before the next unit; shown counts the steps that
            // returned true.
            while (decoder.DecodeStep())
                ++shown;
        }
        t1 = Clock::now();
        // Divides by frames shown, not by units pushed.
        pipeFps = static_cast<double>(shown) / Seconds(t0, t1);
        pipePresented = window.present_count();
    }

    // Parsing and queueing alone (decoding off).
    CChDecoder queueOnly(6, 12);
    queueOnly.Init();
    DecoderSink queueSink(queueOnly);
    ql::StreamParserState queueState;
    queueState.type = 6;
    std::vector<uint8_t> parse(1048576);
    int used = 0;
    auto t0 = Clock::now();
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit &u = units[i];
        const uint32_t words[4] = {u.key ? ql::kTagVideoKey : ql::kTagVideo, static_cast<uint32_t>(u.length + 8),
                                   static_cast<uint32_t>(i), 0};
        std::memcpy(parse.data() + used, words, 16);
        used += 16;
        used = ql::ParseStream(queueState, parse.data(), used, static_cast<int>(parse.size()), queueSink);
        std::memcpy(parse.data() + used, stream.data() + u.offset, u.length);
        used += static_cast<int>(u.length);
        used = ql::ParseStream(queueState, parse.data(), used, static_cast<int>(parse.size()), queueSink);
        // The queue is emptied once it passes 400 frames, bounding memory without decoding.
        if (queueOnly.GetFrameCount() > 400)
            queueOnly.Frames().Reset();
    }
    auto t1 = Clock::now();
    const double queueFps = static_cast<double>(units.size()) / Seconds(t0, t1);

    std::printf("pictures presented: direct %zu, pipeline %zu\n", refPresented, pipePresented);
    std::printf("decode and show directly:        %10.1f frames/s\n", refFps);
    std::printf("push, parse, queue, decode, show: %10.1f frames/s (%zu shown)\n", pipeFps, shown);
    std::printf("push, parse, queue only:          %10.1f frames/s\n", queueFps);
    // Below 1 means the pipeline is slower than decoding directly.
    std::printf("pipeline / direct ratio:          %10.3f\n", pipeFps / refFps);
    // Exits 2 unless the second round showed every access unit.
    return shown == units.size() ? 0 : 2;
}
