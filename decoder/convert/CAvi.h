// CAvi: a conversion job handed out by QL_OpenAviHandle. It owns the source reader
// of its current conversion and the conversion's thread, and runs any number of
// conversions one after another.
//
// Threading: Start and the destructor are called by the owner, one thread at a
// time. Stop may come from any thread, also while a synchronous conversion runs
// on another. Progress is posted to the job's window; nothing calls back.
#pragma once

#include "QUOLAN_Decoder.h"
#include "convert/AviConversion.h"
#include "convert/CAviFile.h"

#include "ql/event.h"
#include "ql/thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

struct CAvi {
public:
    CAvi() = default;
    // Stops a running conversion and waits for it.
    ~CAvi();
    CAvi(const CAvi &) = delete;
    CAvi &operator=(const CAvi &) = delete;

    struct Request {
        const char *source = nullptr;
        const char *output = nullptr;
        QL_HWND window = nullptr;
        uint32_t message = 0;
        int option = 0;   // 0: the source's frame rate; 1-30: that rate
        int mode = 0;     // 0 runs; 1 is refused; other values keep the mode
        bool includeAudio = true;
        bool synchronous = false;
    };
    // Starts a conversion; channels receives the source's channel count. 0 while
    // one runs, for a source of an unknown kind or that cannot be opened, for mode
    // 1 or an option outside 0-30. A synchronous start returns the conversion's
    // result (0 also when stopped); otherwise 1 once the thread runs.
    int Start(const Request &request, int32_t *channels);
    // 1 when a conversion was running: it is stopped (its temporary files removed)
    // and has ended when this returns. 0 when none ran.
    int Stop();
    bool IsRunning() const;

private:
    int run();

    mutable std::mutex m_lock;
    std::condition_variable m_idle;
    // guarded by m_lock
    bool m_bRunning = false;
    int m_nMode = 0;

    // Touched only while no conversion runs, or by the running conversion.
    std::unique_ptr<ql::CAviFile> m_pReader;
    ql::AviJob m_job;
    ql::Event m_stop{ql::Event::Reset::manual};
    ql::Thread m_thread;
};
