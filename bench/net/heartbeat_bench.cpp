// Many devices with heartbeats against one listening library, on loopback:
// how many register, how fast heartbeats are answered (p50, p99, max), and
// what the library's process holds.
//
//   bench_net_heartbeat [--single] [--children N] [DEVICES=10000] [SECONDS=10] [INTERVAL_MS=1000]
//
// By default the devices run in N child processes (default: 2, more when one
// child's open-file limit cannot hold its share) and the library's process
// holds only its own two links per device, so the open-file limit bounds
// DEVICES at about half of it; the benchmark prints the limit and says when it
// runs fewer devices than asked. Each child reports its devices' reply
// latencies back through a pipe; the RSS printed for the library's process is
// its own, the children's is printed apart.
// --single runs the devices in the library's own process (one thread), as
// before: each device then takes four descriptors of the one limit.
// Each device sends a heartbeat every INTERVAL_MS, the devices' phases spread
// evenly over the interval; a reply not seen within 2 s counts as unanswered.
// Replies over 10 ms are also counted by the tenth of a second they were asked
// in (the children print theirs on stderr): a stall of the library or of the
// machine shows as a cluster in every process at once.
//
// The child mode (--devices-child PORT INDEX CHILDREN TOTAL SECONDS INTERVAL_MS)
// is how the benchmark starts its children; it is not meant to be run by hand.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "heartbeat_fleet.h"
#include "WireLib.h"
#include "server/WireContext.h"

namespace {

using hbbench::Clock;
using hbbench::Fleet;

constexpr rlim_t kSpareFiles = 100; // listening socket, pipes, epoll, libraries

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

// CPU time the process used so far, user and system, in seconds.
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Context switches of the process so far, voluntary and forced.
long Switches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

int OpenFiles()
{
    int n = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (const dirent *e = ::readdir(dir))
            n += e->d_name[0] != '.';
        ::closedir(dir);
    }
    return n - 1; // the directory's own descriptor
}

double Percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

// The process's open-file limit, raised to its hard limit (and beyond when the
// process may): the number of descriptors it may use for links.
rlim_t FileLimit(rlim_t wanted)
{
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_max < wanted) {
        rlimit raised{wanted, wanted};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    return files.rlim_cur;
}

bool WriteAll(int fd, const void *data, size_t size)
{
    auto p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void *data, size_t size)
{
    auto p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What a child reports before its latencies (milliseconds, as doubles).
struct ChildReport {
    uint64_t connected = 0;
    uint64_t replies = 0;
    uint64_t unanswered = 0;
    int64_t rssKiB = 0;
};

// The child's side: connect, tell the parent, wait for the start time, run,
// report on stdout. Anything else it has to say goes to stderr.
int ChildMain(char **argv)
{
    const auto port = static_cast<uint16_t>(std::atoi(argv[0]));
    const int index = std::atoi(argv[1]), children = std::atoi(argv[2]), total = std::atoi(argv[3]);
    const int seconds = std::atoi(argv[4]), intervalMs = std::atoi(argv[5]);
    FileLimit(static_cast<rlim_t>(total / children + 1) * 2 + kSpareFiles);
    Fleet fleet;
    const bool connected = fleet.Connect(port, index, children, total);
    const uint64_t count = connected ? fleet.Size() : 0;
    if (!WriteAll(1, &count, sizeof count) || !connected)
        return 1;
    int64_t startNs = 0;
    if (!ReadAll(0, &startNs, sizeof startNs))
        return 1;
    fleet.Run(Clock::time_point(std::chrono::nanoseconds(startNs)), seconds, intervalMs);
    const std::string slow = fleet.SlowReplies();
    if (!slow.empty())
        std::fprintf(stderr, "devices' process %d: replies over 10 ms, by when they were asked:%s\n", index,
                     slow.c_str());
    ChildReport report;
    report.connected = count;
    report.replies = fleet.LatencyMs().size();
    report.unanswered = fleet.Unanswered();
    report.rssKiB = RssKiB();
    const bool written = WriteAll(1, &report, sizeof report) &&
                         WriteAll(1, fleet.LatencyMs().data(), fleet.LatencyMs().size() * sizeof(double));
    fleet.Close();
    return written ? 0 : 1;
}

struct Child {
    pid_t pid = -1;
    int toChild = -1;   // its stdin: the start time
    int fromChild = -1; // its stdout: connected count, then the report
};

Child Spawn(const std::vector<std::string> &args)
{
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return {};
    }
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return {};
    }
    return Child{pid, in[1], out[0]};
}

void WaitOnline(int devices)
{
    const auto start = Clock::now();
    while (g_online < devices && Clock::now() - start < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void PrintLatencies(std::vector<double> &latencyMs, uint64_t unanswered)
{
    std::sort(latencyMs.begin(), latencyMs.end());
    std::printf("heartbeat replies: %zu, unanswered: %llu\n", latencyMs.size(),
                static_cast<unsigned long long>(unanswered));
    std::printf("reply latency ms: p50 %.3f, p99 %.3f, max %.3f (goal p99 < 10)\n", Percentile(latencyMs, 0.5),
                Percentile(latencyMs, 0.99), Percentile(latencyMs, 1.0));
}

int RunSingle(int devices, int seconds, int intervalMs, uint16_t port, long rssIdle)
{
    Fleet fleet;
    const auto connectStart = Clock::now();
    if (!fleet.Connect(port, 0, 1, devices))
        return 1;
    WaitOnline(devices);
    const double connectS = std::chrono::duration<double>(Clock::now() - connectStart).count();
    fleet.Run(Clock::now(), seconds, intervalMs);
    const long rssLoaded = RssKiB();
    std::printf("devices: %d, registered: %d in %.2f s\n", devices, g_online.load(), connectS);
    PrintLatencies(fleet.LatencyMs(), fleet.Unanswered());
    const std::string slow = fleet.SlowReplies();
    if (!slow.empty())
        std::printf("replies over 10 ms, by when they were asked:%s\n", slow.c_str());
    std::printf("process RSS: %ld KiB idle, %ld KiB with the devices, %.1f KiB per device (both ends)\n", rssIdle,
                rssLoaded, devices ? static_cast<double>(rssLoaded - rssIdle) / devices : 0.0);
    fleet.Close();
    return 0;
}

int RunChildren(int devices, int children, int seconds, int intervalMs, uint16_t port, long rssIdle)
{
    const auto connectStart = Clock::now();
    std::vector<Child> spawned;
    for (int c = 0; c < children; ++c) {
        Child child = Spawn({"bench_net_heartbeat", "--devices-child", std::to_string(port), std::to_string(c),
                             std::to_string(children), std::to_string(devices), std::to_string(seconds),
                             std::to_string(intervalMs)});
        if (child.pid < 0) {
            std::fprintf(stderr, "cannot start child %d: %s\n", c, std::strerror(errno));
            return 1;
        }
        spawned.push_back(child);
    }
    uint64_t connected = 0;
    bool failed = false;
    for (const Child &child : spawned) {
        uint64_t count = 0;
        failed |= !ReadAll(child.fromChild, &count, sizeof count);
        connected += count;
    }
    if (!failed)
        WaitOnline(devices);
    const double connectS = std::chrono::duration<double>(Clock::now() - connectStart).count();

    // One start time for all: the monotonic clock is the machine's, not the process's.
    const auto start = Clock::now() + std::chrono::milliseconds(50);
    const int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    for (const Child &child : spawned) {
        if (!failed)
            WriteAll(child.toChild, &startNs, sizeof startNs);
        ::close(child.toChild);
    }
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const long switchesBefore = Switches();
    long rssPeak = 0;
    const auto end = start + std::chrono::seconds(seconds);
    while (!failed && Clock::now() < end - std::chrono::milliseconds(200)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        rssPeak = std::max(rssPeak, RssKiB());
    }
    const long rssLoaded = RssKiB();
    const double cpuLibrary = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    const long switches = Switches() - switchesBefore;
    // Counted once, after the run: listing 20,000 descriptors is no light work.
    const int files = OpenFiles();

    std::vector<double> latencyMs;
    uint64_t unanswered = 0;
    long childRss = 0;
    for (const Child &child : spawned) {
        ChildReport report;
        if (!failed && ReadAll(child.fromChild, &report, sizeof report)) {
            const size_t had = latencyMs.size();
            latencyMs.resize(had + report.replies);
            failed |= !ReadAll(child.fromChild, latencyMs.data() + had, report.replies * sizeof(double));
            unanswered += report.unanswered;
            childRss += report.rssKiB;
        } else {
            failed = true;
        }
        ::close(child.fromChild);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
        std::fprintf(stderr, "a devices' process failed (connected %llu of %d)\n",
                     static_cast<unsigned long long>(connected), devices);
        return 1;
    }
    std::printf("devices: %d in %d processes, connected: %llu, registered: %d in %.2f s\n", devices, children,
                static_cast<unsigned long long>(connected), g_online.load(), connectS);
    PrintLatencies(latencyMs, unanswered);
    std::printf("library process: %d open files with the devices (%.2f per device)\n", files,
                devices ? static_cast<double>(files) / devices : 0.0);
    std::printf("library process RSS: %ld KiB idle, %ld KiB with the devices (peak %ld KiB), %.1f KiB per device "
                "(goal < 1 GiB)\n",
                rssIdle, rssLoaded, rssPeak, devices ? static_cast<double>(rssLoaded - rssIdle) / devices : 0.0);
    std::printf("devices' processes RSS: %ld KiB in all\n", childRss);
    std::printf("CPU: library process %.2f s (%.0f%% of one core, %.1f us and %.2f context switches per reply), "
                "devices' processes %.2f s in all\n",
                cpuLibrary, seconds ? 100.0 * cpuLibrary / seconds : 0.0,
                latencyMs.empty() ? 0.0 : 1e6 * cpuLibrary / static_cast<double>(latencyMs.size()),
                latencyMs.empty() ? 0.0 : static_cast<double>(switches) / static_cast<double>(latencyMs.size()),
                CpuSeconds(RUSAGE_CHILDREN));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 8 && std::strcmp(argv[1], "--devices-child") == 0)
        return ChildMain(argv + 2);

    bool single = false;
    int children = 0;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--single") == 0) {
            single = true;
        } else if (std::strcmp(argv[i], "--children") == 0 && i + 1 < argc) {
            children = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] >= '0' && argv[i][0] <= '9') {
            numbers.push_back(std::atoi(argv[i]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_net_heartbeat [--single] [--children N] [DEVICES] [SECONDS] [INTERVAL_MS]\n");
            return 2;
        }
    }
    const int asked = numbers.size() > 0 ? numbers[0] : 10000;
    const int seconds = numbers.size() > 1 ? numbers[1] : 10;
    const int intervalMs = numbers.size() > 2 ? std::max(1, numbers[2]) : 1000;

    // The library's process holds two descriptors per device (its ends of the
    // two links), four when the devices run in it too.
    const rlim_t perDevice = single ? 4 : 2;
    const rlim_t limit = FileLimit(static_cast<rlim_t>(asked) * perDevice + kSpareFiles);
    const int fit = limit > kSpareFiles ? static_cast<int>((limit - kSpareFiles) / perDevice) : 0;
    const int devices = std::min(asked, fit);
    std::printf("open-file limit %llu, %llu per device in the library's process: %d devices%s\n",
                static_cast<unsigned long long>(limit), static_cast<unsigned long long>(perDevice), devices,
                devices < asked ? (" (FEWER than the " + std::to_string(asked) + " asked)").c_str() : "");
    if (!single) {
        // A child's devices take two descriptors each in the child.
        const int perChild = static_cast<int>((limit - kSpareFiles) / 2);
        children = std::max(children > 0 ? children : 2, (devices + perChild - 1) / perChild);
    }

    QLN_StartUp();
    QLN_RegisterListenCallBack(nullptr, &OnListen);
    if (QLN_StartListen("127.0.0.1", 0) != QLN_OK) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const uint16_t port = qln::WireContext::Get().server.Port();
    const long rssIdle = RssKiB();
    const int result = single ? RunSingle(devices, seconds, intervalMs, port, rssIdle)
                              : RunChildren(devices, children, seconds, intervalMs, port, rssIdle);
    QLN_StopListen();
    QLN_CleanUp();
    return result;
}
