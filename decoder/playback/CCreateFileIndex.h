// CCreateFileIndex: the background index job of QL_StartCreateFileIndex. It
// takes up to 9 older recordings, learns their span from their names (or, for
// names without times, from the clocks of their first and last key frames), and
// scans each file backward in 2 MiB blocks for key frames with a packed-BCD
// clock, posting its progress. Stopped, it writes the index file (header,
// entries, terminator; see IndexJobFormat.h) and closes it. One job per object.
//
// Threading: Start and Stop come from the owner's thread. The worker keeps its
// state in a block it shares with this object, so a worker that outlives its
// stop bound (left detached) never touches a destroyed object. Progress is posted
// to the window from the worker.
#pragma once

#include "QUOLAN_Decoder.h"
#include "playback/IndexJobFormat.h"

#include "ql/thread.h"

#include <memory>
#include <string>
#include <vector>

// Declared with the struct key because the public header forward-declares it so.
struct CCreateFileIndex {
public:
    static constexpr int kMaxFiles = 9;
    // The name the worker's start signal has on the recorder's original platform.
    static constexpr const char *kReadyEventName = "KZ.DECODE.THREAD.READLY";
    static constexpr int64_t kReadyWaitMs = 3000;

    CCreateFileIndex();
    ~CCreateFileIndex();
    CCreateFileIndex(const CCreateFileIndex &) = delete;
    CCreateFileIndex &operator=(const CCreateFileIndex &) = delete;

    // False (nothing started) for no file or more than 9, a file that cannot be
    // read or is no older recording, spans whose latest end lies before their
    // earliest start, an output that cannot be created, or a second start.
    bool Start(const std::vector<std::string> &names, const std::string &output, QL_HWND window, uint32_t message);
    // Stops the worker, which writes the file. True when it was written.
    bool Stop();
    // Entries found so far.
    size_t EntryCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    ql::Thread m_worker;
    bool m_bStarted = false;
};
