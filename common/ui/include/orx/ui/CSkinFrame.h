// Skinned window frame: a frameless top-level widget that paints its own
// frame from six pictures, stretched around it:
//   "Frame147" the top bar across the full width (its height is TopBarHeight(),
//              the height the window's layout keeps free at the top),
//   "Frame148" the left and "Frame149" the right edge below the top bar,
//   "Frame145" the bottom-left corner, "Frame144" the bottom edge and
//   "Frame146" the bottom-right corner.
// The inside is filled with the skin fill colour and the window title is drawn
// in white, centred, 3 pixels in from the edges of the top bar. Missing
// pictures are replaced by plain shades of the fill.
//
// The top bar moves the window (double-click maximises or restores it) and
// the edges resize it, through the window system.
#ifndef ORX_UI_CSKINFRAME_H
#define ORX_UI_CSKINFRAME_H

#include <QWidget>

namespace orx::ui {

class CSkinFrame : public QWidget {
    Q_OBJECT
public:
    explicit CSkinFrame(QWidget *parent = nullptr);

    // Height of the top bar picture (SkinSizes.h kTopBarHeight when it is missing).
    int TopBarHeight() const;
    // Width of the side edges and height of the bottom edge.
    int BorderWidth() const;
    // The area inside the frame pieces, in widget coordinates.
    QRect InsideRect() const;

    // Paints the whole frame into `rect` (also used for previews).
    static void PaintFrame(QPainter &painter, const QRect &rect, const QString &title, qreal devicePixelRatio);
    static int TopBarHeightFor(qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Qt::Edges EdgesAt(const QPoint &pos) const;
};

} // namespace orx::ui

#endif
