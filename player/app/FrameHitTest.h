// Which part of the frameless main window a point is on: within 10 px of a
// corner that corner, within 3 px of an edge that edge, else the inside.
#pragma once

#include <Qt>

#include <QPoint>
#include <QSize>

namespace orx::player {

// Qt::Edges of the border under `at`; empty inside the window.
Qt::Edges FrameEdgesAt(const QPoint &at, const QSize &size);

} // namespace orx::player
