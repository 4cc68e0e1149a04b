// Colours of the date/time file list: the selection colours are the shared
// palette's; the list's own surfaces are light, so unselected text is black.
#ifndef ORX_PLAYER_FILELIST_FILELISTPALETTE_H
#define ORX_PLAYER_FILELIST_FILELISTPALETTE_H

#include "orx/ui/Palette.h"

#include <QColor>

namespace orx::player::palette {

namespace ui = orx::ui::palette;

// Selected rows while the list has focus (0x993333, white text) and without it
// (0x333333, text 0xC8C8C8); unselected rows have black text.
inline QColor ListSelectedFocusFill() { return orx::ui::Color(ui::kListSelectedFocus); }
inline QColor ListSelectedFocusText() { return orx::ui::Color(ui::kListSelectedText); }
inline QColor ListSelectedFill() { return orx::ui::Color(ui::kListSelectedNoFocus); }
inline QColor ListSelectedText() { return orx::ui::Color(ui::kListSelectedTextNoFocus); }
inline QColor ListText() { return orx::ui::Color(ui::kListText); }

// The list's surfaces: white rows, group rows and the header tinted towards
// the skin fill, cell frames a step darker.
inline QColor ListBackground() { return orx::ui::Color(0xFFFFFFFFu); }
inline QColor ListGroupFill() { return orx::ui::Color(orx::ui::Mix(0xFFFFFFFFu, ui::kSkinFill, 8)); }
inline QColor ListHeaderFill() { return orx::ui::Color(orx::ui::Mix(0xFFFFFFFFu, ui::kSkinFill, 20)); }
inline QColor ListHeaderText() { return orx::ui::Color(orx::ui::Shade(ui::kSkinFill, 50)); }
inline QColor ListFrame() { return orx::ui::Color(orx::ui::Mix(0xFFFFFFFFu, ui::kSkinFill, 38)); }

} // namespace orx::player::palette

#endif
