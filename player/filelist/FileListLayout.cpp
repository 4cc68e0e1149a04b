/*
 * Lays out the columns left to right: the fixed date columns first, then start, end and type
 * sharing the rest.
 */
#include "FileListLayout.h"

#include <algorithm>

namespace orx::player {

FileListColumns ComputeColumns(int width)
{
    FileListColumns c;
    const int dates = 3 * kListDateColumnWidth;
    const int rest = std::max(0, width - dates);
    // Example: width 406 gives rest 301, share 100, type 101. Width 200 gives 60 each and a total
    // of 285.
    const int share = std::max(kListMinTimeColumnWidth, rest / 3);
    const int typeWidth = std::max(share, rest - 2 * share);
    int x = 0;
    for (int i = 0; i < kColumnCount; ++i) {
        c.x[i] = x;
        c.width[i] = i < kColumnStart ? kListDateColumnWidth : (i == kColumnType ? typeWidth : share);
        x += c.width[i];
    }
    c.totalWidth = x;
    return c;
}

} // namespace orx::player
