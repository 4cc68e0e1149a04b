// Timing and process helpers of the side-by-side benchmarks in this folder.
#ifndef ORX_BENCH_TOOLS_BENCH_TIMING_H
#define ORX_BENCH_TOOLS_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

inline double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shortest of runs timings.
inline double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) best = std::min(best, secondsOf(work));
    return best;
}

// Runs a shell command; a failure ends the benchmark.
inline void run(const std::string &command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: command failed: %s\n", command.c_str());
        std::exit(1);
    }
}

inline std::string quote(const std::string &s) { return "'" + s + "'"; }

} // namespace bench

#endif
