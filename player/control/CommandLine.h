// Taking over a recording location given on the command line: the moment to
// seek to is read from its date folder and its 17-character file name.
#pragma once

#include "QUOLAN_Decoder.h"

#include <string>
#include <vector>

namespace orx::player {

// The date from the text after the second-to-last separator ('/' or '\\'):
// characters 0-3 year, 5-6 month, 8-9 day; out-of-range fields and unreadable
// ones are clamped as the player always did (year 1970-2036 else 2000, month
// 1-12 else 1, day 1-31 else 1, any field read as 0: 2000-01-01). The time of
// day from a file name of exactly 17 characters (characters 1-2, 3-4, 5-6);
// any other name clears the whole record (year 0: nothing to seek to).
PlayTime TimeFromLocation(const std::string &location);

// The location handed over by the command line: the first argument after the
// program's own, or empty.
std::string LocationArgument(const std::vector<std::string> &arguments);

} // namespace orx::player
