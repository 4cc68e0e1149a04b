/*
 * Maps the recorder's record paths to local files kept inside the recording folder, and decides
 * which names count as recordings. RecordResolver canonicalises the folder once. Resolve strips
 * the /sd/ or /ssd/ prefix, turns backslashes into slashes, canonicalises the joined path and
 * checks it component by component against the root. RecordingFilter holds the folder depth,
 * suffix list and extra name lengths taken from FolderSearchParameters, and Accepts applies them
 * to a name. RecordingStartFromPath and RecordingChannel read the start time and channel from
 * fixed positions of the name and its parent folder.
 */
#include "playback/IndexPaths.h"

#include "recording/PlayTime.h"
#include "recording/RecordingName.h"

#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace ql::index {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Two decimal digits at pos, or -1.
int twoDigits(std::string_view text, size_t pos)
{
    // For example, "F123045" at position 1 gives 12; a position with fewer than two characters
    // left, or a non-digit, gives -1.
    if (pos + 2 > text.size())
        return -1;
    const char a = text[pos], b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// True when path lies in (or is) folder; both already canonical.
bool isInside(const fs::path &folder, const fs::path &path)
{
    auto f = folder.begin(), p = path.begin();
    for (; f != folder.end(); ++f, ++p) {
        // A trailing empty component of folder ends the comparison, so "/rec/" matches as "/rec"
        // does.
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator
        // Each component of folder must equal the component of path at the same position; if path
        // runs out first, it is shorter and so outside.
        if (p == path.end() || *f != *p)
            return false;
    }
    return true;
}

} // namespace

std::string_view StripRecorderPrefix(std::string_view path)
{
    for (std::string_view prefix : {std::string_view("sd"), std::string_view("ssd")}) {
        // For example, "/sd/2021-03-04/F1.asf" matches "sd" with separators at positions 0 and 3
        // and returns "2021-03-04/F1.asf". "/sdx/..." does not match, and "/sd" alone is returned
        // unchanged because it is too short.
        if (path.size() > prefix.size() + 1 && isSeparator(path[0]) && path.substr(1, prefix.size()) == prefix &&
            isSeparator(path[prefix.size() + 1]))
            return path.substr(prefix.size() + 2);
    }
    return path;
}

std::string ResolveRecordPath(const std::string &base, std::string_view recordPath)
{
    return RecordResolver(base).Resolve(recordPath);
}

RecordResolver::RecordResolver(const std::string &base)
{
    std::error_code ec;
    // On error m_root stays empty, and every Resolve then returns empty.
    const fs::path root = fs::weakly_canonical(fs::path(base), ec);
    if (!ec)
        m_root = root.string();
}

std::string RecordResolver::Resolve(std::string_view recordPath) const
{
    std::string rest(StripRecorderPrefix(recordPath));
    if (rest.empty() || m_root.empty())
        return {};
    for (char &c : rest)
        if (c == '\\')
            c = '/';
    const fs::path root(m_root);
    // An absolute rest is kept as it is, so it passes only if it already lies under root.
    const fs::path joined = fs::path(rest).is_absolute() ? fs::path(rest) : root / rest;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(joined, ec);
    // The root itself is refused, as is anything outside it; the check runs after canonicalising,
    // so ".." components and existing links have already been resolved.
    if (ec || resolved == root || !isInside(root, resolved))
        return {};
    return resolved.string();
}

bool IsSkippedFolderName(std::string_view name)
{
    return name.empty() || name[0] == '.' || equalsNoCase(name, "argh.");
}

RecordingFilter::RecordingFilter(const FolderSearchParameters *params)
{
    if (!params)
        return;
    // FindDirLevel above 9 is capped at 9, 0 means no subfolders, and a negative value keeps the
    // default of 1.
    if (params->FindDirLevel > 0)
        m_nLevels = params->FindDirLevel > 9 ? 9 : params->FindDirLevel;
    else if (params->FindDirLevel == 0)
        m_nLevels = 0;
    // Takes a character field up to its first zero, or at most 260 characters.
    const auto bounded = [](const char *field) {
        size_t n = 0;
        while (n < 260 && field[n])
            ++n;
        return std::string(field, n);
    };
    m_strSuffixes = bounded(params->SupportSuffix);
    SetExtraLengths(bounded(params->SupportFileNameLen));
}

void RecordingFilter::SetExtraLengths(std::string_view list)
{
    m_extraLengths.clear();
    size_t value = 0;
    bool digits = false;
    // Runs one position past the end with a ',' so the last number is flushed. Values stop growing
    // once they reach 1000, and only 11 to 999 are kept; for example, "18, 21;5" gives 18 and 21,
    // and 5 is dropped.
    for (size_t i = 0; i <= list.size(); ++i) {
        const char c = i < list.size() ? list[i] : ',';
        if (c >= '0' && c <= '9') {
            if (value < 1000)
                value = value * 10 + static_cast<size_t>(c - '0');
            digits = true;
        } else if (c == ',' || c == ' ' || c == ';') {
            if (digits && value > 10 && value < 1000)
                m_extraLengths.push_back(value);
            value = 0;
            digits = false;
        }
    }
}

bool RecordingFilter::Accepts(std::string_view name) const
{
    if (name.empty() || name[0] != 'F')
        return false;
    // Lengths 17 and 19 are always accepted; extra lengths only add to them.
    bool lengthOk = name.size() == 17 || name.size() == 19;
    for (size_t n : m_extraLengths)
        lengthOk = lengthOk || name.size() == n;
    if (!lengthOk)
        return false;
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    if (equalsNoCase(extension, ".asf"))
        return true;
    // The extension, dot included, is searched for as a substring of the suffix list, with case
    // counting. For example, ".mp4" passes when the list contains ".mp4" anywhere; a bare "." is
    // refused.
    return extension.size() > 1 && m_strSuffixes.find(extension) != std::string::npos;
}

bool RecordingStartFromPath(std::string_view path, int64_t *startSeconds)
{
    const std::string_view name = PathFileName(path);
    // Hours, minutes and seconds are the digit pairs at positions 1, 3 and 5; for example,
    // "F123045..." is 12:30:45.
    const int hour = twoDigits(name, 1), minute = twoDigits(name, 3), second = twoDigits(name, 5);
    if (name.empty() || name[0] != 'F' || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59)
        return false;
    PlayTime t{};
    // A parent that is not a day folder, or one whose date falls outside 1970-2100, months 1-12 or
    // days 1-31, falls back to 2000-01-01 instead of failing.
    if (!ParseDateFolderName(PathParentName(path), &t.year, &t.month, &t.day) || t.year < 1970 || t.year > 2100 ||
        t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) {
        t.year = 2000;
        t.month = 1;
        t.day = 1;
    }
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    *startSeconds = PlayTimeToSeconds(t);
    return true;
}

int RecordingChannel(std::string_view name)
{
    // Position 10 must hold '1' to '4'; shorter names and any other character give 0.
    if (name.size() <= 10 || name[10] < '1' || name[10] > '4')
        return 0;
    return name[10] - '0';
}

} // namespace ql::index
