// Many devices with heartbeats against one listening library, on loopback:
// how many register, how fast heartbeats are answered (p50, p99), and what the
// process holds per device. One thread plays every device over raw sockets.
//
//   bench_net_heartbeat [DEVICES=2000] [SECONDS=10] [INTERVAL_MS=1000]
// The open-file limit bounds DEVICES: each device takes two links on each side.
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Socket.h"
#include "WireLib.h"
#include "protocol/Heartbeat.h"
#include "protocol/RegistrationRecord.h"
#include "server/WireContext.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_online{0};

void OnListen(void *, const char *, const char *, int32_t event, const void *data)
{
    if (event == QLN_EVENT_STATE && static_cast<const DeviceStateInfo *>(data)->online)
        ++g_online;
}

long RssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    int devices = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int intervalMs = argc > 3 ? std::atoi(argv[3]) : 1000;
    // Each device holds four descriptors (its two links, both ends). A process
    // allowed to raise its hard limit (root) takes what the run needs.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t wanted = static_cast<rlim_t>(devices) * 4 + 100;
    if (files.rlim_max < wanted) {
        rlimit raised{wanted, wanted};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    const int fit = static_cast<int>((files.rlim_cur - 100) / 4);
    if (devices > fit) {
        std::printf("open-file limit %llu: %d devices instead of %d\n",
                    static_cast<unsigned long long>(files.rlim_cur), fit, devices);
        devices = fit;
    }

    QLN_StartUp();
    QLN_RegisterListenCallBack(nullptr, &OnListen);
    if (QLN_StartListen("127.0.0.1", 0) != QLN_OK) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const uint16_t port = qln::WireContext::Get().server.Port();
    const long rssIdle = RssKiB();

    std::vector<devsim::Socket> command(devices), heartbeat(devices);
    const auto connectStart = Clock::now();
    for (int i = 0; i < devices; ++i) {
        const std::string id = "E" + std::to_string(100000 + i);
        command[i] = devsim::Socket::Connect("127.0.0.1", port);
        heartbeat[i] = devsim::Socket::Connect("127.0.0.1", port);
        if (!command[i].Valid() || !heartbeat[i].Valid()) {
            std::fprintf(stderr, "device %d could not connect\n", i);
            return 1;
        }
        command[i].SendAll(qln::EncodeRegistration(qln::DeviceKind::Recorder, id, 9000, qln::kLinkCommand, 4).data(), 96);
        heartbeat[i].SendAll(qln::EncodeRegistration(qln::DeviceKind::Recorder, id, 9000, qln::kLinkHeartbeat, 0).data(), 96);
    }
    while (g_online < devices && Clock::now() - connectStart < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double connectS = std::chrono::duration<double>(Clock::now() - connectStart).count();

    // Each device sends a heartbeat every interval, its phase spread over the interval.
    std::vector<Clock::time_point> sent(devices), due(devices);
    std::vector<bool> waiting(devices, false);
    const auto runStart = Clock::now();
    for (int i = 0; i < devices; ++i)
        due[i] = runStart + std::chrono::microseconds(int64_t{intervalMs} * 1000 * i / devices);
    std::vector<double> latencyMs;
    std::vector<pollfd> fds(devices);
    const qln::Packet status = qln::EncodeStatus(1, 'T', 0x54545454, 0, "", 0, nullptr, 0);
    uint64_t lost = 0;
    while (Clock::now() - runStart < std::chrono::seconds(seconds)) {
        const auto now = Clock::now();
        for (int i = 0; i < devices; ++i) {
            if (!waiting[i] && now >= due[i]) {
                heartbeat[i].SendAll(status);
                sent[i] = now;
                waiting[i] = true;
                due[i] += std::chrono::milliseconds(intervalMs);
            } else if (waiting[i] && now - sent[i] > std::chrono::seconds(2)) {
                ++lost;
                waiting[i] = false;
            }
            fds[i] = pollfd{heartbeat[i].Fd(), POLLIN, 0};
        }
        if (::poll(fds.data(), fds.size(), 1) <= 0)
            continue;
        for (int i = 0; i < devices; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            uint8_t reply[qln::kHeartbeatReplySize];
            if (heartbeat[i].ReadExact(reply, sizeof reply, 100) && waiting[i]) {
                latencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[i]).count());
                waiting[i] = false;
            }
        }
    }
    const long rssLoaded = RssKiB();
    std::printf("devices: %d, registered: %d in %.2f s\n", devices, g_online.load(), connectS);
    std::printf("heartbeat replies: %zu, unanswered: %llu\n", latencyMs.size(), static_cast<unsigned long long>(lost));
    std::printf("reply latency ms: p50 %.3f, p99 %.3f, max %.3f (goal p99 < 10)\n", Percentile(latencyMs, 0.5),
                Percentile(latencyMs, 0.99), Percentile(latencyMs, 1.0));
    std::printf("process RSS: %ld KiB idle, %ld KiB with the devices, %.1f KiB per device (both ends)\n", rssIdle,
                rssLoaded, devices ? static_cast<double>(rssLoaded - rssIdle) / devices : 0.0);
    command.clear();
    heartbeat.clear();
    QLN_StopListen();
    QLN_CleanUp();
    return 0;
}
