// The generated recording the playback benchmarks play: `--seconds N` (at least
// 5, default 600) of 352x288 at 25 pictures a second with sound and side data,
// in a private temporary folder removed when the object goes.
#pragma once

#include "gen/recording_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace bench {

class LongRecording {
public:
    // Exits with a usage line (status 2) on a wrong command line, 1 when the
    // recording cannot be written.
    LongRecording(int argc, char **argv, const char *program)
    {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::strcmp(argv[i], "--seconds") == 0)
                m_seconds = std::atof(argv[++i]);
        if (!(m_seconds >= 5)) {
            std::fprintf(stderr, "usage: %s [--seconds N] (N >= 5)\n", program);
            std::exit(2);
        }
        char dir[] = "/tmp/orx-bench-XXXXXX";
        if (!mkdtemp(dir))
            std::exit(1);
        m_dir = dir;
        m_path = m_dir + "/2024-05-12/F08000000c100.asf";
        std::filesystem::create_directories(std::filesystem::path(m_path).parent_path());
        recgen::RecordingPlan plan;
        plan.path = m_path;
        plan.durationSeconds = m_seconds;
        plan.startUnixSeconds = 1715500800;
        std::printf("writing a %.0f s recording (352x288, 25 pictures a second, with sound)...\n", m_seconds);
        recgen::WriteRecording(plan);
    }
    ~LongRecording() { std::filesystem::remove_all(m_dir); }
    LongRecording(const LongRecording &) = delete;
    LongRecording &operator=(const LongRecording &) = delete;

    double Seconds() const { return m_seconds; }
    const std::string &Path() const { return m_path; }
    // A file name in the recording's temporary folder.
    std::string File(const char *name) const { return m_dir + "/" + name; }

private:
    double m_seconds = 600;
    std::string m_dir, m_path;
};

} // namespace bench
