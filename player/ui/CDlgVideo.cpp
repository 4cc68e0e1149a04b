/*
 * A video window that the library presents frames into through its WindowHandle and surface.
 * paintEvent draws the current image into its target rectangle, scaled by m_zoom and shifted by
 * m_pan. The wheel zooms between 1x and 8x around the cursor, and a left drag pans while zoomed.
 * ClampPan keeps the picture covering its target, and clicks are reported as signals carrying the
 * window's index.
 */
#include "CDlgVideo.h"

#include "orx/ui/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orx::player {
namespace {

constexpr double kMaxZoom = 8.0;
// One wheel notch multiplies the zoom by 1.25; two notches give 1.5625.
constexpr double kWheelStep = 1.25;

} // namespace

CDlgVideo::CDlgVideo(int index, QWidget *parent)
    : QWidget(parent), m_index(index), m_handle(std::make_unique<WindowHandle>(this, &m_surface))
{
    // Safe because paintEvent fills the whole widget with black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("video%1").arg(index + 1));
}

CDlgVideo::~CDlgVideo()
{
    // Released at the start of the destructor, before any member, including the surface it points
    // to, is destroyed.
    m_handle.reset();
}

void CDlgVideo::SetSelected(bool selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void CDlgVideo::SetFrameShown(bool shown)
{
    m_frameShown = shown;
    update();
}

void CDlgVideo::ResetZoom()
{
    m_zoom = 1.0;
    m_pan = {};
    unsetCursor();
    update();
}

void CDlgVideo::ClearPicture()
{
    m_surface.Clear();
    ResetZoom();
}

QRectF CDlgVideo::ZoomedTarget(const QRect &target) const
{
    // With a 400x300 target at (0,0), zoom 2 and no pan, the result is (-200,-150,800,600): double
    // the size around the same centre.
    const QSizeF size(target.width() * m_zoom, target.height() * m_zoom);
    const QPointF centre = QRectF(target).center() + m_pan;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// The zoomed picture always covers its place: no black gap opens on a side.
void CDlgVideo::ClampPan(const QRect &target)
{
    // The allowed pan is half the overflow on each side. A 400-wide target at zoom 2 may move
    // ±200; at zoom 1 the limit is 0, so no pan is possible.
    const double maxX = target.width() * (m_zoom - 1) / 2, maxY = target.height() * (m_zoom - 1) / 2;
    m_pan.setX(std::clamp(m_pan.x(), -maxX, maxX));
    m_pan.setY(std::clamp(m_pan.y(), -maxY, maxY));
}

void CDlgVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QImage image;
    QRect target;
    if (m_surface.Current(image, target)) {
        // An empty target means the picture fills the whole widget.
        if (target.isEmpty()) target = rect();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip keeps the enlarged picture from spilling outside its target.
        painter.setClipRect(target);
        painter.drawImage(ZoomedTarget(target), image);
        painter.setClipping(false);
    }
    if (m_selected && m_frameShown) {
        painter.setPen(QPen(orx::ui::Color(orx::ui::palette::kSelectedVideoFrame), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CDlgVideo::resizeEvent(QResizeEvent *)
{
    m_surface.SetClientSize(width(), height());
}

void CDlgVideo::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    emit clicked(m_index);
    // Dragging starts only when zoomed in; a click at 1x only selects the window.
    if (m_zoom > 1.0) {
        m_dragging = true;
        m_dragFrom = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void CDlgVideo::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) return;
    const QPoint at = event->position().toPoint();
    m_pan += at - m_dragFrom;
    m_dragFrom = at;
    QImage image;
    QRect target;
    // The pan is clamped against the current picture's target; with no picture, the pan is not
    // clamped.
    if (m_surface.Current(image, target)) ClampPan(target.isEmpty() ? rect() : target);
    update();
}

void CDlgVideo::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragging) return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
}

void CDlgVideo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) emit doubleClicked(m_index);
}

void CDlgVideo::wheelEvent(QWheelEvent *event)
{
    QImage image;
    QRect target;
    if (!m_surface.Current(image, target)) return;
    if (target.isEmpty()) target = rect();
    // A mouse notch is 120 units, while touchpads send fractions, giving fractional steps.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const double zoom = std::clamp(m_zoom * std::pow(kWheelStep, steps), 1.0, kMaxZoom);
    // Keep the picture point under the cursor where it is.
    const QPointF cursor = event->position();
    const QPointF centre = QRectF(target).center();
    const QPointF fromCentre = cursor - (centre + m_pan);
    // The cursor's offset from the picture centre scales by the zoom ratio. With the centre at
    // (200,150), no pan and the cursor at (300,150), zooming 1 to 1.25 turns the offset (100,0)
    // into (125,0), so the pan becomes (-25,0).
    m_pan = cursor - centre - fromCentre * (zoom / m_zoom);
    m_zoom = zoom;
    ClampPan(target);
    // Back at 1x, any leftover pan is discarded.
    if (m_zoom <= 1.0) m_pan = {};
    setCursor(m_zoom > 1.0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
    event->accept();
}

// Enter and Escape would close the dialog the window sits in: swallowed.
void CDlgVideo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orx::player
