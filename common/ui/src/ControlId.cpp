/*
 * Gives widgets integer control ids held in a dynamic property and finds a descendant by id. A
 * widget without the property, or a null widget, reads as kNoControlId, and searching for
 * kNoControlId always gives nullptr.
 */
#include "orx/ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace orx::ui {
namespace {
constexpr const char kProperty[] = "orxControlId";
}

void SetControlId(QWidget *widget, int id)
{
    if (widget) widget->setProperty(kProperty, id);
}

int ControlId(const QWidget *widget)
{
    if (!widget) return kNoControlId;
    bool ok = false;
    int id = widget->property(kProperty).toInt(&ok);
    return ok ? id : kNoControlId;
}

QWidget *FindControl(const QWidget *root, int id)
{
    if (!root || id == kNoControlId) return nullptr;
    // findChildren searches recursively and the first match in its order is returned, so a
    // duplicate id elsewhere is shadowed.
    for (QWidget *child : root->findChildren<QWidget *>()) {
        if (ControlId(child) == id) return child;
    }
    return nullptr;
}

} // namespace orx::ui
