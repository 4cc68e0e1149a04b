// Keeps a window's controls anchored to its right and bottom edges.
//
// Anchors are (control, mode) pairs; the mode is a bit set:
//   1 move with the right edge, 2 move with the bottom edge,
//   4 stretch with the right edge (instead of moving),
//   8 stretch with the bottom edge (instead of moving); 0 stays in place.
// When the window's size changes (not while it is minimised), every anchored
// control moves or stretches by the change in width and height since the last
// size, all in one batch (updates held until every control is placed), then
// the window repaints. A control is named by its widget or by its control id
// (ControlId.h), looked up below the window when the anchor is added.
#ifndef ORX_UI_CSKINDIALOGRESIZE_H
#define ORX_UI_CSKINDIALOGRESIZE_H

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <vector>

namespace orx::ui {

enum AnchorMode {
    kAnchorNone = 0,
    kAnchorMoveRight = 1,
    kAnchorMoveBottom = 2,
    kAnchorStretchRight = 4,
    kAnchorStretchBottom = 8,
};

class CSkinDialogResize : public QObject {
    Q_OBJECT
public:
    // Watches `window`'s resizes; the current size is the starting point.
    explicit CSkinDialogResize(QWidget *window);

    bool AddAnchor(int controlId, int mode); // false when no such control
    void AddAnchor(QWidget *control, int mode);
    int AnchorCount() const { return static_cast<int>(m_anchors.size()); }

    // Takes the window's new size: moves the anchored controls by the change
    // since the last size. Called on every resize of the window; nothing while
    // it is minimised (the last size is kept for the restore).
    void ApplyResize(const QSize &newSize);
    // Forgets the change so far (after the window's own layout placed the controls).
    void ResetBaseSize(const QSize &size) { m_lastSize = size; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchor {
        QPointer<QWidget> widget;
        int mode;
    };
    QPointer<QWidget> m_window;
    std::vector<Anchor> m_anchors;
    QSize m_lastSize;
};

// The new geometry of a control anchored with `mode` when its window grew by
// (dx, dy); exposed for the windows that place controls themselves.
QRect AnchoredGeometry(const QRect &geometry, int mode, int dx, int dy);

} // namespace orx::ui

#endif
