/*
 * Draws a skinned window frame: a top bar whose rounded ends keep their size, side, bottom and
 * corner pieces from skin pictures, and the title centred in the bar. Palette colours fill in
 * where a picture is missing. The top-bar height is the top-bar picture's logical height, so
 * InsideRect, the hit tests and the title follow the artwork. With the native frame removed, mouse
 * presses start system move or resize, and a double-click in the bar toggles maximize.
 */
#include "orx/ui/CSkinFrame.h"

#include "orx/ui/Palette.h"
#include "orx/ui/Pictures.h"
#include "orx/ui/SkinSizes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace orx::ui {
namespace {

// Draws a frame piece stretched over `target`, or a plain shade when it is missing.
void Piece(QPainter &painter, const QRect &target, const char *name, QRgb fallback, qreal ratio)
{
    // Skips empty targets. For example, side pieces get height h - top - border, which is zero or
    // negative when the window is no taller than the bar plus the bottom border.
    if (target.isEmpty()) return;
    QPixmap picture = LoadPicture(QString::fromLatin1(name), ratio);
    if (picture.isNull())
        painter.fillRect(target, Color(fallback));
    else
        painter.drawPixmap(target, picture);
}

// The top bar keeps its ends (the rounded top corners) and stretches its middle.
void TopBar(QPainter &painter, const QRect &target, qreal ratio)
{
    QPixmap picture = LoadPicture(QStringLiteral("Frame147"), ratio);
    if (picture.isNull()) {
        painter.fillRect(target, Color(palette::kTopBar));
        return;
    }
    // Keeps kFrameBorder + 4 logical pixels at each end unstretched; DrawStretched applies the
    // same margin to the top and bottom.
    DrawStretched(painter, target, picture, skin::kFrameBorder + 4);
}

} // namespace

CSkinFrame::CSkinFrame(QWidget *parent) : QWidget(parent)
{
    // Only parentless frames drop native decoration; a frame with a parent stays an ordinary child
    // widget.
    if (!parent) setWindowFlag(Qt::FramelessWindowHint, true);
    // Qt skips clearing the background, which relies on PaintFrame covering the whole rect with
    // fill, bar and edges.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

int CSkinFrame::TopBarHeightFor(qreal ratio)
{
    QPixmap picture = LoadPicture(QStringLiteral("Frame147"), ratio);
    if (picture.isNull()) return skin::kTopBarHeight;
    // Converts to logical pixels. For example, a 2x picture 64 pixels tall with ratio 2 gives 32.
    // A missing picture gives kTopBarHeight.
    return qRound(picture.height() / picture.devicePixelRatio());
}

int CSkinFrame::TopBarHeight() const { return TopBarHeightFor(devicePixelRatioF()); }

int CSkinFrame::BorderWidth() const { return skin::kFrameBorder; }

QRect CSkinFrame::InsideRect() const
{
    const int border = BorderWidth();
    return rect().adjusted(border, TopBarHeight(), -border, -border);
}

void CSkinFrame::PaintFrame(QPainter &painter, const QRect &rect, const QString &title, qreal ratio)
{
    const int top = TopBarHeightFor(ratio);
    const int border = skin::kFrameBorder;
    const int w = rect.width();
    const int h = rect.height();
    const int x = rect.left();
    const int y = rect.top();
    // Saves the painter state so the bold font, pen and hints set below do not leak into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The interior is filled first so the edge pieces paint over its borders.
    painter.fillRect(rect.adjusted(border, top, -border, -border), Color(palette::kSkinFill));
    TopBar(painter, QRect(x, y, w, top), ratio);
    Piece(painter, QRect(x, y + top, border, h - top - border), "Frame148", palette::kFrameEdge, ratio);
    Piece(painter, QRect(x + w - border, y + top, border, h - top - border), "Frame149", palette::kFrameEdge, ratio);
    Piece(painter, QRect(x, y + h - border, border, border), "Frame145", palette::kFrameEdge, ratio);
    Piece(painter, QRect(x + border, y + h - border, w - 2 * border, border), "Frame144", palette::kFrameEdge, ratio);
    Piece(painter, QRect(x + w - border, y + h - border, border, border), "Frame146", palette::kFrameEdge, ratio);
    if (!title.isEmpty()) {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Color(palette::kTitleText));
        painter.setBackgroundMode(Qt::TransparentMode);
        // Insets the text 3 pixels from the bar's sides and top and bottom, on a single line.
        painter.drawText(QRect(x + 3, y + 3, w - 6, top - 6), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         title);
    }
    painter.restore();
}

void CSkinFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintFrame(painter, rect(), windowTitle(), devicePixelRatioF());
}

Qt::Edges CSkinFrame::EdgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    // Maximized or full-screen windows report no edges, so no resize starts.
    if (isMaximized() || isFullScreen()) return edges;
    // Left, right and bottom grips are border + 2 wide; the top grip is only 3 pixels, so the rest
    // of the bar stays free for moving. With a border of 4, the grip is 6.
    const int grip = BorderWidth() + 2;
    if (pos.x() < grip) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - grip) edges |= Qt::RightEdge;
    if (pos.y() >= height() - grip) edges |= Qt::BottomEdge;
    if (pos.y() < 3) edges |= Qt::TopEdge;
    return edges;
}

void CSkinFrame::mousePressEvent(QMouseEvent *event)
{
    // Child frames, or windows with no native handle yet, get only base handling.
    QWindow *handle = isWindow() ? windowHandle() : nullptr;
    if (handle && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const Qt::Edges edges = EdgesAt(pos);
        // Resize is tried before move, so a press in the top 3 pixels resizes. If the platform
        // refuses, the code falls through to move, then to base handling.
        if (edges && handle->startSystemResize(edges)) return;
        if (pos.y() < TopBarHeight() && handle->startSystemMove()) return;
    }
    QWidget::mousePressEvent(event);
}

void CSkinFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isWindow() && event->button() == Qt::LeftButton && event->position().y() < TopBarHeight()) {
        isMaximized() ? showNormal() : showMaximized();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CSkinFrame::changeEvent(QEvent *event)
{
    // Repaints only the top-bar strip, where the title is drawn.
    if (event->type() == QEvent::WindowTitleChange) update(QRect(0, 0, width(), TopBarHeight()));
    QWidget::changeEvent(event);
}

} // namespace orx::ui
