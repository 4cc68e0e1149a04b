// Colours of the date/time file list. The recorder software gives them as
// Windows colour values (0x00BBGGRR); these are the same colours as RGB.
#ifndef ORX_PLAYER_FILELIST_FILELISTPALETTE_H
#define ORX_PLAYER_FILELIST_FILELISTPALETTE_H

#include <QColor>

namespace orx::player::palette {

// Selected rows while the list has focus: 0x993333, white text.
inline QColor ListSelectedFocusFill() { return QColor(0x33, 0x33, 0x99); }
inline QColor ListSelectedFocusText() { return QColor(0xFF, 0xFF, 0xFF); }
// Selected rows without focus: 0x333333, text 0xC8C8C8.
inline QColor ListSelectedFill() { return QColor(0x33, 0x33, 0x33); }
inline QColor ListSelectedText() { return QColor(0xC8, 0xC8, 0xC8); }
// Unselected rows: black text on the list's light background.
inline QColor ListText() { return QColor(0x00, 0x00, 0x00); }
inline QColor ListBackground() { return QColor(0xFF, 0xFF, 0xFF); }
// Group rows, the header and the cell frames: greys that sit between the two.
inline QColor ListGroupFill() { return QColor(0xEE, 0xEF, 0xF2); }
inline QColor ListHeaderFill() { return QColor(0xD9, 0xDC, 0xE3); }
inline QColor ListHeaderText() { return QColor(0x20, 0x24, 0x2E); }
inline QColor ListFrame() { return QColor(0xB4, 0xB9, 0xC4); }

} // namespace orx::player::palette

#endif
