// One video window: a QL_HWND the library presents pictures into, painted
// black with the picture where the library placed it. A click selects it (its
// sound plays), a double click makes it full screen; the wheel zooms into the
// picture around the cursor and dragging pans, to read a plate or a face.
#pragma once

#include "WindowHandle.h"

#include <QWidget>

#include <memory>

namespace orx::player {

class CDlgVideo : public QWidget {
    Q_OBJECT
public:
    CDlgVideo(int index, QWidget *parent);
    ~CDlgVideo() override;

    int Index() const { return m_index; }
    QL_HWND Handle() const { return m_handle->Get(); }
    VideoSurface &Surface() { return m_surface; }

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    // The frame mark is drawn only while no window is full screen.
    void SetFrameShown(bool shown);
    // Back to the whole picture.
    void ResetZoom();
    double Zoom() const { return m_zoom; }
    // Clears the last picture (playback stopped).
    void ClearPicture();

signals:
    void clicked(int index);
    void doubleClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF ZoomedTarget(const QRect &target) const;
    void ClampPan(const QRect &target);

    const int m_index;
    bool m_selected = false;
    bool m_frameShown = true;
    double m_zoom = 1.0;
    QPointF m_pan;            // offset of the zoomed picture, pixels
    QPoint m_dragFrom;
    bool m_dragging = false;
    VideoSurface m_surface{this};
    // Last member: destroyed first, so no library call reaches a dying widget.
    std::unique_ptr<WindowHandle> m_handle;
};

} // namespace orx::player
