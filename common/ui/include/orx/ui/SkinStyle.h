// A style sheet for the standard widgets placed on the skin (labels, check
// boxes, radio buttons, group boxes, edit boxes, date and time pickers, combo
// boxes, tooltips), in the palette's colours, so they sit on the skin fill like
// the skinned controls. Set it on the skinned window:
//   window->setStyleSheet(orx::ui::SkinStyleSheet());
// Lists keep their light report look (the recording list draws its own rows).
#ifndef ORX_UI_SKINSTYLE_H
#define ORX_UI_SKINSTYLE_H

#include <QString>

namespace orx::ui {

QString SkinStyleSheet();

} // namespace orx::ui

#endif
