// Where the records of "index0.conf" point and which files count as recordings:
// the recorder's "/sd/" and "/ssd/" prefixes, resolving a record's path inside the
// recording folder (never outside it), and the recording-file test with the
// folder search parameters.
#pragma once

#include "QUOLAN_Decoder.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::index {

// The record path without a leading "/sd/" or "/ssd/" (either separator).
std::string_view StripRecorderPrefix(std::string_view path);

// The local file a record path names: the prefix stripped, the rest joined to
// base (the recording folder). Empty when the result lies outside base ("..",
// an absolute path elsewhere, a symbolic link leading out).
std::string ResolveRecordPath(const std::string &base, std::string_view recordPath);

// The same for many records of one folder (the folder is looked up once).
class RecordResolver {
public:
    explicit RecordResolver(const std::string &base);
    std::string Resolve(std::string_view recordPath) const;

private:
    std::string m_root; // canonical; empty when the folder does not exist
};

// A folder that is never entered: "argh." (any case) or a name beginning with '.'.
bool IsSkippedFolderName(std::string_view name);

// Which files are recordings: ".asf" (any case) or an extension found in the
// suffix list, and a name of 17 or 19 characters (or one of the extra lengths)
// beginning with 'F'.
class RecordingFilter {
public:
    RecordingFilter() = default;
    // From the caller's parameters (null: the defaults).
    explicit RecordingFilter(const FolderSearchParameters *params);

    bool Accepts(std::string_view fileName) const;
    // How many folder levels below the opened location are searched.
    int Levels() const { return m_nLevels; }
    void SetLevels(int levels) { m_nLevels = levels; }
    void SetSuffixes(std::string suffixes) { m_strSuffixes = std::move(suffixes); }
    // A comma-separated list of further accepted name lengths.
    void SetExtraLengths(std::string_view list);

private:
    int m_nLevels = 1;
    std::string m_strSuffixes;
    std::vector<size_t> m_extraLengths;
};

// Start of a recording as seconds since 1970: the date from the day folder that
// holds it (2000-01-01 when that is no day folder), the time of day from
// positions 1-6 of its name. False when the name is too short for a time.
bool RecordingStartFromPath(std::string_view path, int64_t *startSeconds);
// The channel digit at position 10 of a recording name (1-4), or 0.
int RecordingChannel(std::string_view fileName);

} // namespace ql::index
