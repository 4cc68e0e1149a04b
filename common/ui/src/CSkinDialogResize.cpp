/*
 * Keeps child controls anchored to a window's right and bottom edges while it resizes. The object
 * filters the window's events and remembers its last size. On each Resize it moves or stretches
 * every registered control by the width and height change since the previous size. Controls
 * registered by id are looked up once, when the anchor is added.
 */
#include "orx/ui/CSkinDialogResize.h"

#include "orx/ui/ControlId.h"

#include <QEvent>
#include <QResizeEvent>

namespace orx::ui {

// On each axis, stretch takes precedence over move. For example, geometry (10,10,100x20) with
// stretch-right and dx = -150 gives width qMax(0, -50) = 0.
QRect AnchoredGeometry(const QRect &geometry, int mode, int dx, int dy)
{
    QRect result = geometry;
    if (mode & kAnchorStretchRight)
        result.setWidth(qMax(0, geometry.width() + dx));
    else if (mode & kAnchorMoveRight)
        result.moveLeft(geometry.left() + dx);
    if (mode & kAnchorStretchBottom)
        result.setHeight(qMax(0, geometry.height() + dy));
    else if (mode & kAnchorMoveBottom)
        result.moveTop(geometry.top() + dy);
    return result;
}

CSkinDialogResize::CSkinDialogResize(QWidget *window) : QObject(window), m_window(window)
{
    if (window) {
        m_lastSize = window->size();
        window->installEventFilter(this);
    }
}

bool CSkinDialogResize::AddAnchor(int controlId, int mode)
{
    // Searches the window's descendants as they exist now, so a control created later is not found
    // and false is returned.
    QWidget *control = FindControl(m_window, controlId);
    if (!control) return false;
    AddAnchor(control, mode);
    return true;
}

void CSkinDialogResize::AddAnchor(QWidget *control, int mode)
{
    if (control) m_anchors.push_back({control, mode});
}

void CSkinDialogResize::ApplyResize(const QSize &newSize)
{
    // A resize while minimized returns before m_lastSize is stored. The next delta is therefore
    // measured from the last non-minimized size.
    if (!m_window || m_window->isMinimized() || !newSize.isValid()) return;
    const int dx = newSize.width() - m_lastSize.width();
    const int dy = newSize.height() - m_lastSize.height();
    // Stored before the zero check, so a same-size event still becomes the baseline.
    m_lastSize = newSize;
    if (dx == 0 && dy == 0) return;
    const bool updates = m_window->updatesEnabled();
    // Updates are paused so every control moves before one repaint, and the prior setting is
    // restored afterwards.
    m_window->setUpdatesEnabled(false);
    for (const Anchor &anchor : m_anchors) {
        if (!anchor.widget || anchor.mode == kAnchorNone) continue;
        anchor.widget->setGeometry(AnchoredGeometry(anchor.widget->geometry(), anchor.mode, dx, dy));
    }
    m_window->setUpdatesEnabled(updates);
    m_window->update();
}

bool CSkinDialogResize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        ApplyResize(static_cast<QResizeEvent *>(event)->size());
    // Never consumes the event; the window still receives its own resize handling.
    return QObject::eventFilter(watched, event);
}

} // namespace orx::ui
