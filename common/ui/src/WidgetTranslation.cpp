/*
 * Adapts a Qt widget tree to TranslatableWindow. A root adapter sets the window title, while child
 * adapters set button, label or group-box text. ForEachChild wraps each direct, non-window child
 * in a temporary adapter, and ids are read through ControlId so translations can be matched by
 * control id.
 */
#include "orx/ui/WidgetTranslation.h"

#include "orx/ui/ControlId.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace orx::ui {

// Only buttons, labels and group boxes take text; any other widget returns false unchanged.
bool SetWidgetText(QWidget *widget, const QString &text)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(text);
        return true;
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(text);
        return true;
    }
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(text);
        return true;
    }
    return false;
}

// Adapters built through this public constructor are always roots.
WidgetTranslation::WidgetTranslation(QWidget *root) : WidgetTranslation(root, true) {}

WidgetTranslation::WidgetTranslation(QWidget *widget, bool isRoot) : m_widget(widget), m_isRoot(isRoot) {}

int WidgetTranslation::ControlId() const { return orx::ui::ControlId(m_widget); }

void WidgetTranslation::SetWindowText(const std::string &text)
{
    if (!m_widget) return;
    const QString value = QString::fromStdString(text);
    if (m_isRoot)
        m_widget->setWindowTitle(value);
    else
        SetWidgetText(m_widget, value);
}

void WidgetTranslation::ForEachChild(const std::function<void(TranslatableWindow &)> &visit)
{
    if (!m_widget) return;
    // Only direct children are visited; deeper levels are reached only if visit calls ForEachChild
    // on the adapter. The adapter lives on the stack, so it must not be kept after visit returns.
    const auto children = m_widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Child windows are skipped, so their titles are not set as child text.
        if (child->isWindow()) continue;
        WidgetTranslation adapter(child, false);
        visit(adapter);
    }
}

} // namespace orx::ui
