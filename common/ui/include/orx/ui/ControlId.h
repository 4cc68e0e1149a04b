// Dialog control ids on widgets: every widget of a window can carry the id its
// dialog gives it, so the language pack, the resize anchors and the window's
// own code address it by that number.
#ifndef ORX_UI_CONTROLID_H
#define ORX_UI_CONTROLID_H

class QWidget;

namespace orx::ui {

inline constexpr int kNoControlId = -1;

void SetControlId(QWidget *widget, int id);
// The id given by SetControlId, kNoControlId when none (or no widget).
int ControlId(const QWidget *widget);
// The first widget below `root` (depth first, `root` excluded) with that id.
QWidget *FindControl(const QWidget *root, int id);

} // namespace orx::ui

#endif
