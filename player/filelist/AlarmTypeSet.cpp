/*
 * Keeps an ordered map from alarm text number to a shown flag, seeded from kAlarmTypeTexts with
 * every type shown. No number is added after construction, so lookups and changes on an unknown
 * number report false.
 */
#include "AlarmTypeSet.h"

#include "orx/common/TextIds.h"

namespace orx::player {

AlarmTypeSet::AlarmTypeSet()
{
    for (int number : orx::text::kAlarmTypeTexts)
        m_enabled.emplace(number, true);
}

bool AlarmTypeSet::IsEnabled(int number) const
{
    const auto it = m_enabled.find(number);
    return it != m_enabled.end() && it->second;
}

bool AlarmTypeSet::SetEnabled(int number, bool enabled)
{
    const auto it = m_enabled.find(number);
    if (it == m_enabled.end()) return false;
    it->second = enabled;
    return true;
}

void AlarmTypeSet::SetAll(bool enabled)
{
    for (auto &entry : m_enabled)
        entry.second = enabled;
}

std::vector<int> AlarmTypeSet::Numbers() const
{
    std::vector<int> numbers;
    numbers.reserve(m_enabled.size());
    for (const auto &entry : m_enabled)
        numbers.push_back(entry.first);
    return numbers;
}

int AlarmTypeSet::NumberForRow(int row)
{
    // Each range skips the numbers left out of the set. Row 7 gives 3011, skipping 3010; row 24
    // gives 3030, skipping 3028 and 3029.
    if (row <= 6) return 3003 + row;
    if (row <= 23) return 3004 + row;
    return 3006 + row;
}

} // namespace orx::player
