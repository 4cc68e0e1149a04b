// The colours of both applications, in one place.
//
// Colours that the windows' definitions give as Windows colour values
// (0x00BBGGRR, blue in the high byte) are written here as those values and
// converted by FromColorRef, so each constant can be checked against its
// definition. Everything else derives from them: darker shades of the skin
// fill for the top bar and the button faces, near-white glyphs and text on
// dark surfaces, and one accent (the selection yellow) for what is selected or
// active.
#ifndef ORX_UI_PALETTE_H
#define ORX_UI_PALETTE_H

#include <QColor>
#include <QRgb>

#include <cstdint>

namespace orx::ui {

// 0x00BBGGRR -> opaque QRgb (0xAARRGGBB).
constexpr QRgb FromColorRef(uint32_t colorRef)
{
    return 0xFF000000u | ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

// `rgb` with each channel scaled by percent/100 (below 100 darker), alpha kept.
constexpr QRgb Shade(QRgb rgb, int percent)
{
    auto channel = [percent](unsigned value) {
        unsigned scaled = value * static_cast<unsigned>(percent) / 100u;
        return scaled > 255u ? 255u : scaled;
    };
    return (rgb & 0xFF000000u) | (channel((rgb >> 16) & 0xFFu) << 16) | (channel((rgb >> 8) & 0xFFu) << 8) |
           channel(rgb & 0xFFu);
}

// `from` moved `percent`/100 of the way towards `to`, alpha of `from`.
constexpr QRgb Mix(QRgb from, QRgb to, int percent)
{
    auto channel = [percent](unsigned a, unsigned b) {
        return (a * static_cast<unsigned>(100 - percent) + b * static_cast<unsigned>(percent) + 50u) / 100u;
    };
    return (from & 0xFF000000u) | (channel((from >> 16) & 0xFFu, (to >> 16) & 0xFFu) << 16) |
           (channel((from >> 8) & 0xFFu, (to >> 8) & 0xFFu) << 8) | channel(from & 0xFFu, to & 0xFFu);
}

namespace palette {

// Given values.
inline constexpr QRgb kSkinFill = FromColorRef(0x6D574F);           // main window inside, #4F576D
inline constexpr QRgb kMenuBackground = FromColorRef(0x373755);     // menu items, #553737
inline constexpr QRgb kSelectedVideoFrame = FromColorRef(0x80FFFF); // #FFFF80
inline constexpr QRgb kTitleText = FromColorRef(0xFFFFFF);

// Recording list (rows of the file list).
inline constexpr QRgb kListSelectedFocus = FromColorRef(0x993333);   // #333399
inline constexpr QRgb kListSelectedNoFocus = FromColorRef(0x333333); // #333333
inline constexpr QRgb kListSelectedText = FromColorRef(0xFFFFFF);
inline constexpr QRgb kListSelectedTextNoFocus = FromColorRef(0xC8C8C8);
inline constexpr QRgb kListText = FromColorRef(0x000000);

// Derived surfaces.
inline constexpr QRgb kTopBar = Shade(kSkinFill, 70);        // top bar and frame pieces
inline constexpr QRgb kFrameEdge = Shade(kSkinFill, 58);     // left, right and bottom edges
inline constexpr QRgb kFrameLine = Shade(kSkinFill, 42);     // 1 px outline of the frame
inline constexpr QRgb kPanel = Shade(kSkinFill, 88);         // group boxes, lists' surround
inline constexpr QRgb kFace = Shade(kSkinFill, 76);          // button face
inline constexpr QRgb kFacePressed = Shade(kSkinFill, 62);   // one step darker
inline constexpr QRgb kFaceBorder = Shade(kSkinFill, 50);    // 1 px face outline
inline constexpr QRgb kFaceHighlight = Mix(kFace, 0xFFFFFFFFu, 12); // top edge of a face
inline constexpr QRgb kVideoBackground = 0xFF000000u;

// Glyphs and text on dark surfaces.
inline constexpr QRgb kGlyph = 0xFFF2F4F8u;
inline constexpr QRgb kText = 0xFFF2F4F8u;
inline constexpr QRgb kTextDim = Mix(kText, kSkinFill, 45);
// Disabled: glyph and face at about 40 % of their contrast with the fill.
inline constexpr QRgb kGlyphDisabled = Mix(kSkinFill, kGlyph, 40);
inline constexpr QRgb kFaceDisabled = Mix(kSkinFill, kFace, 40);

// The one accent: what is selected or active.
inline constexpr QRgb kAccent = kSelectedVideoFrame;
inline constexpr QRgb kMenuSelected = Mix(kMenuBackground, 0xFFFFFFFFu, 16);
inline constexpr QRgb kMenuSeparator = Mix(kMenuBackground, 0xFFFFFFFFu, 25);

// Signal lamps: lit colours and the unlit grey.
inline constexpr QRgb kLampAmber = 0xFFFFA31Au;
inline constexpr QRgb kLampRed = 0xFFF03A2Eu;
inline constexpr QRgb kLampGreen = 0xFF3DD56Bu;
inline constexpr QRgb kLampUnlit = 0xFF6E7382u;

// Slider channel and fill.
inline constexpr QRgb kSliderGroove = Shade(kSkinFill, 52);
inline constexpr QRgb kSliderFill = Mix(kSkinFill, kAccent, 70);

} // namespace palette

inline QColor Color(QRgb rgb) { return QColor::fromRgba(rgb); }

} // namespace orx::ui

#endif
