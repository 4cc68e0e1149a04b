// The alarm types the file list shows: text number 3000 + t -> shown or not.
#ifndef ORX_PLAYER_FILELIST_ALARMTYPESET_H
#define ORX_PLAYER_FILELIST_ALARMTYPESET_H

#include <cstddef>
#include <map>
#include <vector>

namespace orx::player {

class AlarmTypeSet {
public:
    // The 40 alarm types (numbers 3003 to 3045 without 3010, 3028 and 3029), all enabled.
    AlarmTypeSet();

    static constexpr size_t kTypeCount = 40;

    bool Contains(int number) const { return m_enabled.count(number) != 0; }
    // False for a number not in the set.
    bool IsEnabled(int number) const;
    // False (nothing changed) for a number not in the set.
    bool SetEnabled(int number, bool enabled);
    void SetAll(bool enabled);

    // The numbers in ascending order: row r of the alarm-type dialog shows Numbers()[r].
    std::vector<int> Numbers() const;
    const std::map<int, bool> &Entries() const { return m_enabled; }

    // The number a row of the alarm-type dialog stands for: 3003 + r for rows 0 to 6,
    // 3004 + r for rows 7 to 23, 3006 + r from row 24 on.
    static int NumberForRow(int row);

    bool operator==(const AlarmTypeSet &other) const { return m_enabled == other.m_enabled; }
    bool operator!=(const AlarmTypeSet &other) const { return !(*this == other); }

private:
    std::map<int, bool> m_enabled;
};

} // namespace orx::player

#endif
