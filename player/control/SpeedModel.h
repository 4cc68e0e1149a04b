// The player's speed model: one signed step (-4..4) and whether a negative
// step means slow motion or rewind. Step n > 0 is fast forward at 2^n; n < 0 is
// slow motion at 1/2^-n or rewind at 2^-n.
#pragma once

#include <string>

namespace orx::player {

enum class SpeedMode { None = 0, Slow = 1, Rewind = 2 };

class SpeedModel {
public:
    int Step() const { return m_step; }
    SpeedMode Mode() const { return m_mode; }
    bool IsNormal() const { return m_step == 0; }

    // The step each button asks for from the current state.
    int NextFastForward() const;
    int NextRewind() const;
    int NextSlow() const;

    // Keep a step the library accepted; mode None leaves the mode as it is.
    void Accept(int step, SpeedMode mode = SpeedMode::None);
    void Reset();

    // "FF X%d", "REW X%d", "SLOW X%d"; empty at normal speed.
    std::string SpeedText() const;
    // "%s X%d" of the fast or the slow/rewind word; empty at normal speed.
    std::string LabelText(const std::string &fastWord, const std::string &backWord) const;

private:
    static int StepBack(int from);
    int Factor() const { return 1 << (m_step < 0 ? -m_step : m_step); }

    int m_step = 0;
    SpeedMode m_mode = SpeedMode::None;
};

} // namespace orx::player
