/*
 * Turns the brake and turn bytes of signal records into lamp states that per-lamp deadlines keep
 * lit: OnSignals lights lamps and pushes their timers out, Advance darkens lamps whose timers are
 * due, and NextDeadline tells the caller when Advance next has work.
 */
#include "SignalLamps.h"

namespace orx::player {

void SignalLamps::OnSignals(uint8_t brake, uint8_t turn, int64_t nowMs)
{
    if (brake != 0) {
        m_lit[Brake] = true;
        m_due[BrakeTimer] = nowMs + kHoldMs;
    }
    // Turn 3 sets its own timer, which darkens both arrows when it fires even if a left or right
    // timer is still pending; values other than 1, 2 and 3 change nothing.
    switch (turn) {
    case 1:
        m_lit[Left] = true;
        m_due[LeftTimer] = nowMs + kHoldMs;
        break;
    case 2:
        m_lit[Right] = true;
        m_due[RightTimer] = nowMs + kHoldMs;
        break;
    case 3:
        m_lit[Left] = m_lit[Right] = true;
        m_due[BothTimer] = nowMs + kHoldMs;
        break;
    default: break;
    }
}

bool SignalLamps::Advance(int64_t nowMs)
{
    const std::array<bool, 3> before = m_lit;
    // Timers fire in the order they fall due.
    for (;;) {
        int next = -1;
        for (int t = 0; t < TimerCount; ++t)
            if (m_due[t] && *m_due[t] <= nowMs && (next < 0 || *m_due[t] < *m_due[next])) next = t;
        if (next < 0) break;
        m_due[next].reset();
        switch (next) {
        case BrakeTimer: m_lit[Brake] = false; break;
        case LeftTimer: m_lit[Left] = false; break;
        case RightTimer: m_lit[Right] = false; break;
        default: m_lit[Left] = m_lit[Right] = false; break;
        }
    }
    return before != m_lit;
}

std::optional<int64_t> SignalLamps::NextDeadline() const
{
    std::optional<int64_t> next;
    for (const auto &due : m_due)
        if (due && (!next || *due < *next)) next = due;
    return next;
}

void SignalLamps::Reset()
{
    m_lit = {};
    m_due = {};
}

} // namespace orx::player
