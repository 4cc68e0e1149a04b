/*
 * Works out the speed step each transport button would request from the current step and mode, and
 * formats the current speed as text. The step only changes through Accept, after the library has
 * answered, or through Reset.
 */
#include "SpeedModel.h"

#include <cstdio>

namespace orx::player {

int SpeedModel::NextFastForward() const
{
    if (m_step < 0) return 1;
    // Steps up until 4, then wraps to normal: 2 gives 3, and 4 gives 0. From any negative step,
    // fast forward starts again at 1.
    return m_step + 1 > 4 ? 0 : m_step + 1;
}

int SpeedModel::StepBack(int from)
{
    if (from > 0) return -1;
    // Going back from a fast-forward step lands at -1. From 0 it goes -1, -2 and so on, and -4
    // wraps to 0.
    return from - 1 < -4 ? 0 : from - 1;
}

int SpeedModel::NextRewind() const
{
    // Changing from slow motion to rewind restarts at -1 instead of continuing the slow step.
    // NextSlow does the same when coming from rewind.
    return StepBack(m_mode == SpeedMode::Slow ? 0 : m_step);
}

int SpeedModel::NextSlow() const
{
    return StepBack(m_mode == SpeedMode::Rewind ? 0 : m_step);
}

void SpeedModel::Accept(int step, SpeedMode mode)
{
    m_step = step;
    if (mode != SpeedMode::None) m_mode = mode;
}

void SpeedModel::Reset()
{
    m_step = 0;
}

std::string SpeedModel::SpeedText() const
{
    if (m_step == 0) return {};
    char text[32];
    const char *format = m_step > 0 ? "FF X%d" : m_mode == SpeedMode::Slow ? "SLOW X%d" : "REW X%d";
    std::snprintf(text, sizeof text, format, Factor());
    return text;
}

std::string SpeedModel::LabelText(const std::string &fastWord, const std::string &backWord) const
{
    if (m_step == 0) return {};
    return (m_step > 0 ? fastWord : backWord) + " X" + std::to_string(Factor());
}

} // namespace orx::player
