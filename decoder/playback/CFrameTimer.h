// CFrameTimer: the periodic timer that paces a channel decoder (and the older
// file types of the single-file engine). Its owner sets the callback and user
// value once, then starts it with a frame interval and restarts it whenever the
// play rate or frame interval changes.
//
// Threading: SetCallBack, Start, Stop and the destructor are called by the owner,
// one thread at a time, never while holding a lock the callback takes. The
// callback runs on the timer's own thread ("ql-frametimer").
#pragma once

#include "ql/periodic_timer.h"

#include <cstdint>

class CFrameTimer {
public:
    using Callback = void (*)(void *user);

    CFrameTimer();
    ~CFrameTimer();
    CFrameTimer(const CFrameTimer &) = delete;
    CFrameTimer &operator=(const CFrameTimer &) = delete;

    void SetCallBack(Callback callback, void *user);
    // Stops a running timer, then calls the callback every periodMs. 1 when the
    // timer runs; 0 for a period below 1 ms or without a callback.
    int Start(int periodMs);
    void Stop();
    bool IsRunning() const;
    int Period() const { return m_nPeriodMs; }

private:
    ql::PeriodicTimer m_timer;
    Callback m_pCallback = nullptr;
    void *m_pUser = nullptr;
    int m_nPeriodMs = 0;
};
