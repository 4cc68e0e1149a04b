// Many live channels into one library with decoding off, on loopback: every
// chunk a simulated device sends must come out of the library's splitter.
//
//   bench_net_live [CHANNELS=64] [SECONDS=10] [KBITS_PER_CHANNEL=2000]
// Reports chunks lost (must be 0) and the process's CPU time, which includes
// the simulated devices' own sending.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimDevice.h"
#include "WireLib.h"
#include "server/CDvsRegClientEx.h"
#include "server/WireContext.h"

namespace {

// Adds user and system time of the whole process, all threads included, so the simulated devices'
// sending is counted alongside the library's work.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const int channels = argc > 1 ? std::atoi(argv[1]) : 64;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int kbits = argc > 3 ? std::atoi(argv[3]) : 2000;
    // Each simulated device carries four channels, so the count rounds up: 64 channels give 16
    // devices, and 65 give 17, the last with only one channel used.
    const int deviceCount = (channels + 3) / 4;

    QLN_StartUp();
    // The listener is asked for port 0, and the port actually bound is read back from the server,
    // which the devices are then told to connect to.
    if (QLN_StartListen("127.0.0.1", 0) != QLN_OK)
        return 1;
    const uint16_t port = qln::WireContext::Get().server.Port();
    std::vector<std::unique_ptr<devsim::SimDevice>> devices;
    std::vector<QLN_HDEVICE> handles;
    for (int i = 0; i < deviceCount; ++i) {
        devsim::SimOptions o;
        o.port = port;
        o.id = "E" + std::to_string(200000 + i);
        // The argument is in kbit/s and the option in bit/s: 2000 becomes 2,000,000.
        o.syntheticBitsPerSecond = static_cast<uint32_t>(kbits) * 1000;
        devices.push_back(std::make_unique<devsim::SimDevice>(o));
        // A device that cannot start ends the run with status 1 before any channel is started.
        if (!devices.back()->Start())
            return 1;
        handles.push_back(QLN_Open_DeviceEx(o.id.c_str(), 0, 0, 0, 0, 0));
    }
    // The pause comes before the CPU and wall clocks start, so registration is not measured.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    int started = 0;
    // Channel c is stream c % 4 of device c / 4: channel 9 is stream 1 of device 2. Only calls
    // returning QLN_OK count as started.
    for (int c = 0; c < channels; ++c)
        started += QLN_StartRealAV(handles[c / 4], 0, c % 4, nullptr, 0, 0, 0, 0) == QLN_OK;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (auto &d : devices)
        d->EndStreams();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the library drains its links
    // Wall time includes the 500 ms drain, so throughput and CPU are averaged over it too.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = CpuSeconds() - cpuStart;

    uint64_t sent = 0, received = 0;
    for (int c = 0; c < channels; ++c) {
        sent += devices[c / 4]->SentChunks(c % 4);
        received += reinterpret_cast<qln::CDvsRegClientEx *>(handles[c / 4])->ReceivedChunks(c % 4);
    }
    for (int c = 0; c < channels; ++c)
        QLN_StopRealAV(handles[c / 4], c % 4, 1);
    std::printf("live channels: %d started of %d, %d kbit/s each, %d s\n", started, channels, kbits, seconds);
    std::printf("chunks sent %llu, received %llu, lost %lld (must be 0)\n", static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(received), static_cast<long long>(sent) - static_cast<long long>(received));
    std::printf("throughput %.1f Mbit/s; process CPU %.0f%% of one core (devices included)\n",
                static_cast<double>(received) * 4016 * 8 / wall / 1e6, 100 * cpu / wall);
    for (auto &d : devices)
        d->Stop();
    for (QLN_HDEVICE h : handles)
        QLN_Close_DeviceEx(h);
    QLN_StopListen();
    QLN_CleanUp();
    // The exit status is 0 only when every chunk sent was also received.
    return sent == received ? 0 : 1;
}
