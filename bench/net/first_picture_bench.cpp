// Time from QLN_StartRealAV to the first decoded picture in a window, against
// the same decoder fed the same recording directly (no network) as reference.
//
//   bench_net_first_picture [ROUNDS=5]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SimDevice.h"
#include "WireLib.h"
#include "asf/asf.h"
#include "ql/headless_window.h"
#include "server/WireContext.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a duration to milliseconds as a double.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The reference: push the recording's frames to a stream decoder until it shows one.
double DirectFirstPicture(const std::string &path)
{
    ql::HeadlessWindow window(352, 288);
    // The clock starts before the decoder opens, so opening it and the reader counts toward the
    // reference time.
    const auto start = Clock::now();
    QL_HDECODER decoder = QL_OpenDecoder(6, 12);
    QL_StartDecode(decoder, 0, window.handle(), 0, 0);
    ASF_READER reader = nullptr;
    ASF_FILE_INFO info{};
    ASF_LibInit();
    ASF_CreateReader(&reader, path.c_str());
    ASF_ReadFileInfo(reader, &info);
    ASF_FRAME frame{};
    // Stops at the first picture, or when ASF_ReadFrame returns anything other than ASF_OK.
    while (!window.has_picture() && ASF_ReadFrame(reader, &frame) == ASF_OK) {
        if (frame.stream_number == info.video_stream) {
            // Frames of other streams are skipped but still freed; each video frame goes in as a
            // 16-byte header, then its payload.
            MediaFrame head{frame.key_frame ? QL_TAG_VIDEO_KEY : QL_TAG_VIDEO, frame.size + 8,
                            static_cast<uint32_t>(frame.time_ms * 1000), 0};
            QL_InputDataToDecodeBuffer(decoder, reinterpret_cast<const uint8_t *>(&head), sizeof head);
            QL_InputDataToDecodeBuffer(decoder, frame.data, frame.size);
        }
        ASF_FreeFrame(reader, &frame);
        // Waits up to 40 ms per frame.
        window.wait_for_presents(1, 40); // the pace of a live stream
    }
    // Covers a reader that ran out before the decoder showed its picture.
    window.wait_for_presents(1, 5000);
    const double ms = Ms(Clock::now() - start);
    ASF_DestroyReader(reader);
    QL_CloseDecoder(decoder);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::filesystem::path disk = std::filesystem::temp_directory_path() / "orx-bench-first-picture";
    // Clears any disk left by an earlier run before the demo tool writes one short recording.
    std::filesystem::remove_all(disk);
    const std::string make = std::string("'") + ORX_TOOL + "' demo '" + disk.string() +
                             "' --days 1 --per-day 1 --minutes 0.2 --small >/dev/null";
    if (std::system(make.c_str()) != 0)
        return 1;

    QLN_StartUp();
    // Port 0 lets the system choose; the chosen port is read back for the simulated device.
    QLN_StartListen("127.0.0.1", 0);
    devsim::SimOptions o;
    o.port = qln::WireContext::Get().server.Port();
    o.id = "E300000";
    o.disk = disk.string();
    devsim::SimDevice device(o);
    if (!device.Start())
        return 1;
    // Gives the device time to register before it is opened.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QLN_HDEVICE h = QLN_Open_DeviceEx(o.id.c_str(), 0, 0, 0, 0, 0);
    devsim::DiskFile source;
    // The file the device streams live; the direct reference decodes the same file.
    device.Disk().LiveSource(1, source);

    std::vector<double> net, direct;
    for (int i = 0; i < rounds; ++i) {
        ql::HeadlessWindow window(352, 288);
        const auto start = Clock::now();
        if (QLN_StartRealAV(h, 0, 0, window.handle(), 0, 0, 0, 0) != QLN_OK)
            return 1;
        // A timeout is still recorded, as about 10000 ms.
        window.wait_for_presents(1, 10000);
        net.push_back(Ms(Clock::now() - start));
        // Stops the live stream before the direct run, so the two never share the machine.
        QLN_StopRealAV(h, 0, 1);
        direct.push_back(DirectFirstPicture(source.path));
    }
    double netSum = 0, directSum = 0;
    for (int i = 0; i < rounds; ++i) {
        std::printf("round %d: network %.1f ms, direct %.1f ms\n", i + 1, net[i], direct[i]);
        netSum += net[i];
        directSum += direct[i];
    }
    std::printf("first picture: network %.1f ms on average (goal < 1000), direct %.1f ms, ratio %.2f\n",
                netSum / rounds, directSum / rounds, directSum > 0 ? netSum / directSum : 0.0);
    QLN_Close_DeviceEx(h);
    device.Stop();
    QLN_StopListen();
    QLN_CleanUp();
    std::filesystem::remove_all(disk);
    return 0;
}
