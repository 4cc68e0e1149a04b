/*
 * Sets the application-wide look in one call. It switches to the Fusion style when the style
 * factory can create it, then installs a single palette whose roles all take the skin colours from
 * orx/ui/Palette.h. Disabled widgets get dimmed text and their own base shade.
 */
#include "PlayerStyle.h"

#include "orx/ui/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace orx::player {

void ApplyPlayerStyle(QApplication &app)
{
    using namespace orx::ui;
    using namespace orx::ui::palette;
    // If Fusion cannot be created, create returns null and the current style stays; the palette
    // below is applied either way.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(style);
    QPalette p;
    p.setColor(QPalette::Window, Color(kSkinFill));
    p.setColor(QPalette::WindowText, Color(kText));
    p.setColor(QPalette::Base, Color(Shade(kSkinFill, 42)));
    p.setColor(QPalette::AlternateBase, Color(Shade(kSkinFill, 50)));
    p.setColor(QPalette::Text, Color(kText));
    p.setColor(QPalette::Button, Color(kFace));
    p.setColor(QPalette::ButtonText, Color(kText));
    p.setColor(QPalette::BrightText, Color(kAccent));
    p.setColor(QPalette::Highlight, Color(kListSelectedFocus));
    p.setColor(QPalette::HighlightedText, Color(kListSelectedText));
    p.setColor(QPalette::ToolTipBase, Color(Shade(kSkinFill, 35)));
    p.setColor(QPalette::ToolTipText, Color(kText));
    p.setColor(QPalette::PlaceholderText, Color(kTextDim));
    p.setColor(QPalette::Light, Color(kFaceHighlight));
    p.setColor(QPalette::Mid, Color(kFaceBorder));
    p.setColor(QPalette::Dark, Color(kFrameLine));
    p.setColor(QPalette::Shadow, Color(kFrameLine));
    p.setColor(QPalette::Link, Color(kAccent));
    // The setColor calls above set every colour group, so this loop has to come after them to
    // override only the Disabled group.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Color(kTextDim));
    p.setColor(QPalette::Disabled, QPalette::Base, Color(Shade(kSkinFill, 60)));
    app.setPalette(p);
}

} // namespace orx::player
