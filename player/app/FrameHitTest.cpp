/*
 * Finds which border of a window a point lies on, so a window without a frame can be resized by
 * dragging its edges or corners. The four corner squares are tested first, and they reach 10 px in
 * from the border. Otherwise a 3 px strip along each edge is tested.
 */
#include "FrameHitTest.h"

namespace orx::player {
namespace {

constexpr int kCornerReach = 10;
constexpr int kEdgeReach = 3;

} // namespace

Qt::Edges FrameEdgesAt(const QPoint &at, const QSize &size)
{
    const int x = at.x(), y = at.y(), w = size.width(), h = size.height();
    // The corner zones are wider than the edge strips. For a 800×600 window, the point (795, 5) is
    // top-right, but (400, 5) is inside the window, because 5 is not below 3.
    const bool nearLeft = x < kCornerReach, nearRight = x >= w - kCornerReach;
    const bool nearTop = y < kCornerReach, nearBottom = y >= h - kCornerReach;
    if (nearTop && nearLeft) return Qt::TopEdge | Qt::LeftEdge;
    if (nearTop && nearRight) return Qt::TopEdge | Qt::RightEdge;
    if (nearBottom && nearLeft) return Qt::BottomEdge | Qt::LeftEdge;
    if (nearBottom && nearRight) return Qt::BottomEdge | Qt::RightEdge;
    Qt::Edges edges;
    // Only one edge is reported, and the tests run in the order left, right, top, bottom. For the
    // size 4×4 every point matches left or right first.
    if (x < kEdgeReach) edges |= Qt::LeftEdge;
    else if (x >= w - kEdgeReach) edges |= Qt::RightEdge;
    else if (y < kEdgeReach) edges |= Qt::TopEdge;
    else if (y >= h - kEdgeReach) edges |= Qt::BottomEdge;
    return edges;
}

} // namespace orx::player
