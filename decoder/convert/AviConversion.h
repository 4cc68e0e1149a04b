// AviConversion: one run of a conversion in mode 0. Splits the source through its
// reader into one AviChannelWriter per channel, then finishes each channel's file
// (header block, index, rename), posting progress to the job's window:
//   5 at the start, 5-35 by the source's bytes read, 35, up to 60 while the
//   channels' chunk data is completed, then four steps per channel up to 100.
//   A failure to read the source, or a conversion that wrote no file or lost a
//   channel, ends with wParam -1 and lParam 100; a stopped one with 100.
// Nothing of a stopped or failed channel is left behind: its output exists only
// under a temporary name until complete, its work files live in a private folder.
//
// Threading: Run executes on one thread (the conversion thread or the caller's);
// stop is set from any thread.
#pragma once

#include "convert/CAviFile.h"
#include "support/PrivateFolder.h"

#include "ql/event.h"
#include "ql/window.h"

#include <memory>
#include <string>

namespace ql {

struct AviJob {
    std::string output;
    QL_HWND window = nullptr;
    uint32_t message = 0;
    bool includeAudio = true;
};

class AviConversion : private AviChunkSink {
public:
    AviConversion(CAviFile &reader, AviJob job, const Event &stop);
    ~AviConversion() override;
    AviConversion(const AviConversion &) = delete;
    AviConversion &operator=(const AviConversion &) = delete;

    // 1 when every channel with pictures was written; 0 on any failure or a stop.
    int Run();

    // The output of channel index i (0-based): the given name for the first,
    // "NAME_n.avi" for channel n = i + 1 > 1 (NAME: the output without ".avi").
    static std::string ChannelOutputPath(const std::string &output, int index);

private:
    bool Chunk(int channel, AviChunkKind kind, const uint8_t *data, size_t size) override;
    void Progress(uint64_t done, uint64_t total) override;
    bool Stopped() const override { return m_stop.is_set(); }
    bool WantsAudio() const override { return m_job.includeAudio; }

    void post(intptr_t wparam, int percent);
    // Drops a channel's writer (its files are removed) and marks the run failed.
    void failChannel(int channel);
    // The three finishing steps of channel i, with their progress posts.
    bool finishChannel(int channel, int &step, int steps);
    int end(int result);

    CAviFile &m_reader;
    const AviJob m_job;
    const Event &m_stop;
    std::unique_ptr<PrivateFolder> m_pFolder;
    std::string m_strBaseName; // the source's name without folder and ending
    std::unique_ptr<AviChannelWriter> m_writers[CAviFile::kMaxChannels];
    bool m_bChannelFailed[CAviFile::kMaxChannels] = {};
    bool m_bFailed = false;
    int m_nLastPercent = -1;
};

} // namespace ql
