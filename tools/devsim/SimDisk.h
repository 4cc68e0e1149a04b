// The recordings a simulated recorder serves: every ".asf" file under a
// folder, named as the recorder names them ("YYYY-MM-DD/Fhhmmss....asf").
#ifndef ORX_DEVSIM_SIMDISK_H
#define ORX_DEVSIM_SIMDISK_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "WireLib.h"

namespace devsim {

struct DiskFile {
    std::string name; // relative to the disk, '/' separated
    std::string path; // on this machine
    uint64_t size = 0;
    int channel = 1;  // from the name's channel digit, 1-4
    bool alarm = false;
};

class SimDisk {
public:
    explicit SimDisk(std::string root = {});

    std::vector<DiskFile> Files() const;
    // Files matching a search, in name order.
    std::vector<DiskFile> Search(const SearchCriteria &criteria) const;
    // The file of a device name; false when it does not exist (or leaves the disk).
    bool Find(const std::string &name, DiskFile &out) const;
    // A recording of the channel (1-4) to stream live; false when there is none.
    bool LiveSource(int channel, DiskFile &out) const;
    bool Remove(const std::string &name);

private:
    std::string m_root;
    mutable std::mutex m_lock;
};

} // namespace devsim

#endif
