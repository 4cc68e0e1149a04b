// Geometry of the date/time file list: an 18-pixel header, 18-pixel rows,
// year, month and day columns of 35 pixels, and the start, end and type
// columns sharing the rest equally, each at least 60 pixels.
#ifndef ORX_PLAYER_FILELIST_FILELISTLAYOUT_H
#define ORX_PLAYER_FILELIST_FILELISTLAYOUT_H

#include <array>

namespace orx::player {

inline constexpr int kListHeaderHeight = 18;
inline constexpr int kListRowHeight = 18;
inline constexpr int kListDateColumnWidth = 35;
inline constexpr int kListMinTimeColumnWidth = 60;

enum FileListColumn { kColumnYear, kColumnMonth, kColumnDay, kColumnStart, kColumnEnd, kColumnType, kColumnCount };

struct CellRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CellRect &o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

struct FileListColumns {
    std::array<int, kColumnCount> x{};
    std::array<int, kColumnCount> width{};
    int totalWidth = 0; // can exceed the width asked for (the minimum widths)
};

// Columns for a list `width` pixels wide. Start and end take the equal share;
// the type column also takes what the division leaves over.
FileListColumns ComputeColumns(int width);

} // namespace orx::player

#endif
