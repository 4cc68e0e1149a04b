// One in-step run of the multi-file engine over a generated 4-channel day, for
// the test (short periods) and the benchmark (ten minutes):
//
//   forward:  from a point in the first period to the end of the last one, in
//             index mode; every picture of the four windows is logged with its
//             frame mark, and the reports to both targets are kept;
//   backward: at speed -2 from a point in the second period, across into the
//             first and on to its start.
#pragma once

#include "MarkWindow.h"
#include "SyncCheck.h"

#include "gen/demo_disk.h"
#include "playback/CMulPlay.h"
#include "recording/PlayTime.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace synccheck {

constexpr uint32_t kRunFileMsg = 0x0721;
constexpr uint32_t kRunFolderMsg = 0x0722;
constexpr int64_t kOneFrameUs = 40000;

struct RunOptions {
    std::string disk;        // the folder the day is written into
    double periodSeconds = 15;
    int periods = 3;
    int64_t forwardFrom = 11;  // seconds into the first period
    int64_t backwardFrom = 14; // seconds into the second period
    int speed = 0;             // forward speed (-4..4, 2^speed times)
    int threshold = 0;         // skip-frame threshold (every picture up to this speed)
    int timeoutSeconds = 120;  // for each direction
};

struct Report {
    intptr_t wparam, lparam;
};

struct DirectionResult {
    bool ended = false;                // (-1, -1) reached the file target
    double wallSeconds = 0;
    std::vector<Report> folder, file;  // the reports other than progress
    std::vector<std::vector<Moment>> moments; // per channel
    Skew skew;
    int64_t worstStallUs = 0; // the machine's (StallProbe) over the play
    std::vector<Stall> stalls;
};

struct RunResult {
    std::vector<int64_t> starts; // of the periods
    DirectionResult forward, backward;
};

inline std::vector<Report> NonProgress(const MarkWindow &w)
{
    std::vector<Report> out;
    for (const MarkWindow::Message &m : w.messages())
        if (m.lparam < 0 || m.wparam < 0)
            out.push_back({m.wparam, m.lparam});
    return out;
}

inline bool HasReport(const std::vector<Report> &reports, intptr_t wparam, intptr_t lparam)
{
    for (const Report &r : reports)
        if (r.wparam == wparam && r.lparam == lparam)
            return true;
    return false;
}

inline DirectionResult PlayOnce(const RunOptions &o, int64_t from, int speed,
                                const std::vector<int64_t> &met, int direction)
{
    DirectionResult r;
    MarkWindow folder, file;
    std::vector<std::unique_ptr<MarkWindow>> windows;
    for (int i = 0; i < 4; ++i)
        windows.push_back(std::make_unique<MarkWindow>());
    CMulPlay m;
    if (!m.Init(o.disk.c_str(), nullptr, 0, 0, nullptr) || !m.OpenMulFile())
        return r;
    m.RegistFolderPlayInfoMsg(folder.handle(), kRunFolderMsg, 0);
    m.RegistFilePlayInfoMsg(file.handle(), kRunFileMsg, 0);
    const DecoderParameterBlock block{0, static_cast<uint8_t>(o.threshold)};
    m.SetDecoderParameter(block);
    if (m.SetFilePlayTimePos(PlayTimeFromSeconds(from), 0) != 1 || m.SetSpeed(speed) != 1)
        return r;
    const QL_HWND handles[4] = {windows[0]->handle(), windows[1]->handle(), windows[2]->handle(),
                                windows[3]->handle()};
    const auto t0 = std::chrono::steady_clock::now();
    StallProbe probe;
    if (m.StartPlay(handles) != 1)
        return r;
    for (int waited = 0; waited < o.timeoutSeconds * 1000 && !r.ended; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        r.ended = HasReport(NonProgress(file), -1, -1);
    }
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    probe.Stop();
    r.worstStallUs = probe.WorstUs();
    r.stalls = probe.Stalls();
    // The windows' last pictures are in before the end is reported.
    m.StopPlay();
    r.folder = NonProgress(folder);
    r.file = NonProgress(file);
    for (const auto &w : windows)
        r.moments.push_back(MomentsOf(w->shown(), met, direction));
    r.skew = SkewOf(r.moments, kOneFrameUs, r.stalls);
    return r;
}

inline RunResult RunInStep(const RunOptions &o)
{
    RunResult result;
    recgen::DemoDiskOptions d;
    d.days = 1;
    d.channels = 4;
    d.minutes = o.periodSeconds / 60.0;
    d.periodsPerDay = o.periods;
    d.smallPictures = true;
    d.audio = false;
    const auto files = recgen::WriteDemoDisk(o.disk, d);
    for (int p = 0; p < o.periods; ++p)
        result.starts.push_back(files[static_cast<size_t>(p * 4)].startUnixSeconds);
    result.forward = PlayOnce(o, result.starts[0] + o.forwardFrom, o.speed, result.starts, 1);
    result.backward = PlayOnce(o, result.starts[1] + o.backwardFrom, -2,
                               std::vector<int64_t>{result.starts[1], result.starts[0]}, -1);
    return result;
}

} // namespace synccheck
