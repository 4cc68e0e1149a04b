/*
 * Lists the ".asf" recordings under a root folder and answers the device's file queries from that
 * list. Files rescans the folder on each call under m_lock, sorts by relative name, and reads the
 * channel and alarm flag from each base name. Search, Find, LiveSource and Remove all work on a
 * fresh Files list, so changes on disk show up at once.
 */
#include "SimDisk.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace devsim {

namespace {

// "YYYY-MM-DD/Fhhmmss..." -> minutes since the year 0 of the name's start, or -1.
long long NameMinutes(const std::string &name)
{
    int y, mo, d, h, mi;
    const size_t slash = name.rfind('/');
    // The ten characters before the last slash must hold the date.
    if (slash == std::string::npos || slash < 10)
        return -1;
    // Seconds are not read, so searches match to the minute.
    if (std::sscanf(name.c_str() + slash - 10, "%4d-%2d-%2d/F%2d%2d", &y, &mo, &d, &h, &mi) != 5)
        return -1;
    // The key only orders times; it is not a calendar count. Year 1, month 1, day 1, 00:00 gives
    // ((13*31+1)*24)*60 = 581760, and CriteriaMinutes builds the same key, so both can be
    // compared.
    return ((((static_cast<long long>(y) * 12 + mo) * 31 + d) * 24 + h) * 60) + mi;
}

long long CriteriaMinutes(int y, int mo, int d, int h, int mi)
{
    return ((((static_cast<long long>(y) * 12 + mo) * 31 + d) * 24 + h) * 60) + mi;
}

} // namespace

SimDisk::SimDisk(std::string root) : m_root(std::move(root)) {}

std::vector<DiskFile> SimDisk::Files() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<DiskFile> files;
    std::error_code error;
    // An unset or missing folder gives an empty list, not an error.
    if (m_root.empty() || !fs::is_directory(m_root, error))
        return files;
    // An iteration error ends the scan quietly and returns the files found so far.
    for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error) || it->path().extension() != ".asf")
            continue;
        DiskFile f;
        f.path = it->path().string();
        f.name = fs::relative(it->path(), m_root, error).generic_string();
        f.size = it->file_size(error);
        const std::string base = it->path().filename().string();
        // "F" hhmmss "00", then 'c' (normal) or 'A' (alarm), then the channel digit
        if (base.size() >= 11 && base[10] >= '1' && base[10] <= '4')
            f.channel = base[10] - '0';
        f.alarm = base.size() >= 11 && base[9] == 'A';
        files.push_back(std::move(f));
    }
    // Name order decides page order, the match Find returns and the file LiveSource picks.
    std::sort(files.begin(), files.end(), [](const DiskFile &a, const DiskFile &b) { return a.name < b.name; });
    return files;
}

std::vector<DiskFile> SimDisk::Search(const SearchCriteria &c) const
{
    const long long from = CriteriaMinutes(c.start_year, c.start_month, c.start_day, c.start_hour, c.start_minute);
    const long long to = CriteriaMinutes(c.end_year, c.end_month, c.end_day, c.end_hour, c.end_minute);
    std::vector<DiskFile> found;
    for (DiskFile &f : Files()) {
        const long long at = NameMinutes(f.name);
        // Names that do not parse never match, and both ends of the range are included.
        if (at < 0 || at < from || at > to)
            continue;
        // record_type 0 keeps only normal recordings, 1 only alarm recordings, and any other value
        // keeps both.
        if (c.record_type == 0 && f.alarm)
            continue;
        if (c.record_type == 1 && !f.alarm)
            continue;
        found.push_back(std::move(f));
    }
    return found;
}

bool SimDisk::Find(const std::string &name, DiskFile &out) const
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (DiskFile &f : Files()) {
        // A bare base name also matches; when two folders hold the same base name, the first in
        // name order wins.
        if (f.name == name || fs::path(f.name).filename() == name) {
            out = std::move(f);
            return true;
        }
    }
    return false;
}

bool SimDisk::LiveSource(int channel, DiskFile &out) const
{
    for (DiskFile &f : Files()) {
        if (f.channel == channel) {
            out = std::move(f);
            return true;
        }
    }
    return false;
}

bool SimDisk::Remove(const std::string &name)
{
    DiskFile f;
    if (!Find(name, f))
        return false;
    std::error_code error;
    // false when the file is already gone or cannot be removed.
    return fs::remove(f.path, error);
}

} // namespace devsim
