/*
 * Wraps a periodic timer thread that calls a plain function pointer with the user value. Start
 * always stops the timer first.
 */
#include "playback/CFrameTimer.h"

CFrameTimer::CFrameTimer() : m_timer("ql-frametimer") {}

CFrameTimer::~CFrameTimer() { Stop(); }

void CFrameTimer::SetCallBack(Callback callback, void *user)
{
    m_pCallback = callback;
    m_pUser = user;
}

int CFrameTimer::Start(int periodMs)
{
    Stop();
    if (!m_pCallback || periodMs < 1)
        return 0;
    // The callback and user value are copied into the lambda, so a later SetCallBack does not
    // affect a timer that is already running.
    const Callback callback = m_pCallback;
    void *const user = m_pUser;
    if (!m_timer.start(periodMs, [callback, user] { callback(user); }))
        return 0;
    m_nPeriodMs = periodMs;
    return 1;
}

void CFrameTimer::Stop()
{
    m_timer.stop();
    m_nPeriodMs = 0;
}

bool CFrameTimer::IsRunning() const { return m_timer.running(); }
