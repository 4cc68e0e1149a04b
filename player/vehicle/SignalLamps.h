// The brake and turn-signal lamps as state and timers: a lamp stays lit for one
// second after the last record that lit it. The clock is the caller's (ms), so
// the widget drives it with a real timer and tests with chosen times.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace orx::player {

class SignalLamps {
public:
    enum Lamp { Left, Right, Brake };
    static constexpr int64_t kHoldMs = 1000;

    // The brake and turn bytes of a signal record at `nowMs`.
    void OnSignals(uint8_t brake, uint8_t turn, int64_t nowMs);
    // Runs the timers due at `nowMs`; true when a lamp changed.
    bool Advance(int64_t nowMs);
    // When the next timer is due; nothing while none runs.
    std::optional<int64_t> NextDeadline() const;
    bool Lit(Lamp lamp) const { return m_lit[lamp]; }
    // All unlit, no timer running.
    void Reset();

private:
    // Brake, left, right, both turn lamps; each stops when it fires.
    enum Timer { BrakeTimer, LeftTimer, RightTimer, BothTimer, TimerCount };
    std::array<bool, 3> m_lit{};
    std::array<std::optional<int64_t>, TimerCount> m_due{};
};

} // namespace orx::player
