// orx-devsim: a simulated recorder for a listening WireLib.
//
//   orx-devsim --server HOST:PORT [--id ID] [--kind T2|CT2|DECODER] [--disk DIR] [--fast]
//              [--heartbeat-ms N] [--status LLLL] [--from ADDRESS] [--decoder-port N]
//              [--alarm LETTER:WORD] [--load N] [--misbehave MODE [--count N]] [--duration SECONDS]
//              [--synthetic KBITS] [--drop-media-after MS] [--delete-on-playback] [--cut-downloads BYTES]
//
// --load N runs N devices with IDs ID0, ID1, ...; --misbehave opens --count links
// that misbehave (silent, short, unknown-name, garbage, split, bad-channel) instead
// of devices.
// --synthetic streams generated chunks at that rate instead of recordings; the
// last three make devices lose their media links, their files or their downloads.
// Runs until --duration passes or the process is interrupted; prints a summary.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RawPeer.h"
#include "SimDevice.h"

namespace {

// Only OnSignal sets it and only the main wait loop reads it; volatile sig_atomic_t makes a write
// from a signal handler well defined.
volatile std::sig_atomic_t g_interrupted = 0;

void OnSignal(int) { g_interrupted = 1; }

// Prints the reason and the usage text to stderr and exits with status 2, so a parse error never
// returns to the caller.
[[noreturn]] void Usage(const std::string &why)
{
    std::fprintf(stderr, "orx-devsim: %s\n", why.c_str());
    std::fprintf(stderr,
                 "usage: orx-devsim --server HOST:PORT [--id ID] [--kind T2|CT2|DECODER] [--disk DIR] [--fast]\n"
                 "                  [--heartbeat-ms N] [--status LLLL] [--from ADDRESS] [--decoder-port N]\n"
                 "                  [--alarm LETTER:WORD] [--load N] [--misbehave MODE [--count N]]\n"
                 "                  [--duration SECONDS] [--synthetic KBITS] [--drop-media-after MS]\n"
                 "                  [--delete-on-playback] [--cut-downloads BYTES]\n");
    std::exit(2);
}

// Parses base-10 text and exits through Usage unless the whole string is a number within [low,
// high]. For example, "12x" leaves end on 'x' and fails, and an empty string fails even though
// strtol reads it as 0.
long Number(const std::string &text, const char *option, long low, long high)
{
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high)
        Usage(std::string("option ") + option + " needs a whole number from " + std::to_string(low) + " to " +
              std::to_string(high));
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    devsim::SimOptions options;
    int load = 0, count = 1;
    long duration = -1;
    std::string misbehave, alarm;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // value consumes the next argument by advancing i, so the loop skips over it; a missing
        // value at the end of argv exits through Usage.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage("option " + a + " needs a value");
            return argv[++i];
        };
        if (a == "--server") {
            const std::string v = value();
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos)
                Usage("--server needs HOST:PORT");
            options.host = v.substr(0, colon);
            options.port = static_cast<uint16_t>(Number(v.substr(colon + 1), "--server", 1, 65535));
        } else if (a == "--id") {
            // The id is cut to 31 characters here, and --load ids are cut again after their index
            // is appended.
            options.id = value().substr(0, 31);
        } else if (a == "--kind") {
            const std::string v = value();
            if (v == "T2")
                options.kind = qln::DeviceKind::Recorder;
            else if (v == "CT2")
                options.kind = qln::DeviceKind::Ct2;
            else if (v == "DECODER")
                options.kind = qln::DeviceKind::Decoder;
            else
                Usage("--kind is T2, CT2 or DECODER");
        } else if (a == "--disk") {
            options.disk = value();
        } else if (a == "--fast") {
            options.realtime = false;
        } else if (a == "--heartbeat-ms") {
            options.heartbeatMs = static_cast<int>(Number(value(), "--heartbeat-ms", 10, 600000));
        } else if (a == "--status") {
            const std::string v = value();
            if (v.size() != 4)
                Usage("--status needs four letters, one per channel");
            // All four letters are copied raw into statusValue, and the first one is also kept
            // alone in statusLetter.
            std::memcpy(&options.statusValue, v.data(), 4);
            options.statusLetter = static_cast<uint8_t>(v[0]);
        } else if (a == "--from") {
            options.localAddress = value();
        } else if (a == "--decoder-port") {
            options.decoderListenPort = static_cast<uint16_t>(Number(value(), "--decoder-port", 1, 65535));
        } else if (a == "--alarm") {
            alarm = value();
        } else if (a == "--load") {
            load = static_cast<int>(Number(value(), "--load", 1, 100000));
        } else if (a == "--misbehave") {
            misbehave = value();
        } else if (a == "--count") {
            count = static_cast<int>(Number(value(), "--count", 1, 100000));
        } else if (a == "--synthetic") {
            // The option is given in kilobits per second and stored in bits: 64 becomes 64000.
            options.syntheticBitsPerSecond = static_cast<uint32_t>(Number(value(), "--synthetic", 1, 1000000)) * 1000;
        } else if (a == "--drop-media-after") {
            options.dropMediaAfterMs = static_cast<int>(Number(value(), "--drop-media-after", 1, 86400000));
        } else if (a == "--delete-on-playback") {
            options.deleteOnPlayback = true;
        } else if (a == "--cut-downloads") {
            options.cutDownloadsAfter = static_cast<uint64_t>(Number(value(), "--cut-downloads", 1, 2000000000));
        } else if (a == "--duration") {
            duration = Number(value(), "--duration", 0, 86400 * 365);
        } else {
            Usage("unknown argument " + a);
        }
    }
    // port stays 0 until --server sets it, and Number accepts only ports from 1 upward, so 0 means
    // the option never appeared.
    if (options.port == 0)
        Usage("--server is required");
    // The handlers are installed only after parsing, so an interrupt during argument checks ends
    // the process in the default way.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::vector<devsim::Socket> links;
    std::vector<std::unique_ptr<devsim::SimDevice>> devices;
    // A misbehaviour mode replaces the devices entirely: only raw links are opened, and --load and
    // --alarm play no part.
    if (!misbehave.empty()) {
        devsim::Misbehaviour how;
        if (!devsim::ParseMisbehaviour(misbehave, how))
            Usage("--misbehave is silent, short, unknown-name, garbage, split or bad-channel");
        // The first link that fails to connect ends the run with status 1; links opened so far are
        // closed by their Socket destructors.
        for (int i = 0; i < count; ++i) {
            devsim::Socket link = devsim::Misbehave(how, options.host, options.port, options.id, options.localAddress);
            if (!link.Valid()) {
                std::fprintf(stderr, "orx-devsim: link %d could not connect to %s:%u\n", i, options.host.c_str(),
                             options.port);
                return 1;
            }
            // The links are held in the vector and not used again, which keeps them connected
            // until main returns.
            links.push_back(std::move(link));
        }
        std::printf("misbehaving links: %d (%s)\n", count, misbehave.c_str());
    } else {
        // Without --load, one device uses the id as given. With --load N, each device gets the id
        // followed by its index, so id CAM and N 3 give CAM0, CAM1 and CAM2.
        const int n = load > 0 ? load : 1;
        for (int i = 0; i < n; ++i) {
            devsim::SimOptions o = options;
            if (load > 0)
                o.id = (options.id + std::to_string(i)).substr(0, 31);
            auto device = std::make_unique<devsim::SimDevice>(o);
            // A device that fails to start ends the run with status 1 before the remaining devices
            // are created.
            if (!device->Start()) {
                std::fprintf(stderr, "orx-devsim: device %s could not connect to %s:%u\n", o.id.c_str(),
                             options.host.c_str(), options.port);
                return 1;
            }
            devices.push_back(std::move(device));
        }
        std::printf("devices registered: %d\n", n);
        if (!alarm.empty()) {
            const size_t colon = alarm.find(':');
            // The letter must be the single character before the colon: "A:5" passes, while "AB:5"
            // (colon at 2) and "A:" (too short) exit through Usage.
            if (alarm.size() < 3 || colon != 1)
                Usage("--alarm needs LETTER:WORD");
            const auto word = static_cast<uint16_t>(Number(alarm.substr(2), "--alarm", 0, 65535));
            // Apart from the first heartbeat: two status packets in one receive count as one.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (auto &d : devices)
                d->SendAlarm(static_cast<uint8_t>(alarm[0]), word);
        }
    }
    // Flushing here shows the start-up lines at once when stdout is a pipe or file, before the
    // long wait.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    // Checking every 50 ms means an interrupt or the end of --duration is noticed within about
    // that time. Duration -1 waits only for a signal, and duration 0 ends at once.
    while (!g_interrupted &&
           (duration < 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(duration)))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    size_t replies = 0, commands = 0;
    // The counts are read from each device before it is stopped.
    for (auto &d : devices) {
        replies += d->HeartbeatReplies();
        commands += d->Commands().size();
        d->Stop();
    }
    // In misbehave mode devices is empty, so the counts would be zero and are not printed.
    if (misbehave.empty())
        std::printf("heartbeat replies: %zu\ncommands answered: %zu\n", replies, commands);
    return 0;
}
