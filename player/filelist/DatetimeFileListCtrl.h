// The date/time file list (created in the main window in place of placeholder
// 1144): a header row and one row per year, month, day and recording, with
// mouse selection. It owns its data (Model()), which the file-list controller
// fills from the library.
//
// Threading: a widget of the window thread. Model() and RequestRelayout() may
// be used from the worker that opens a location.
#ifndef ORX_PLAYER_FILELIST_DATETIMEFILELISTCTRL_H
#define ORX_PLAYER_FILELIST_DATETIMEFILELISTCTRL_H

#include "DatetimeFileListModel.h"

#include <QAbstractScrollArea>

#include <array>
#include <string>

namespace orx {
class CLanguageX;
}

namespace orx::player {

class CDatetimeFileListCtrl : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CDatetimeFileListCtrl(QWidget *parent = nullptr);

    CDatetimeFileListModel &Model() { return m_model; }
    const CDatetimeFileListModel &Model() const { return m_model; }

    // The headings from the pack (texts 200, 201, 202, 203, 205, 204); without
    // one they stay "Year", "Month", "Day", "Start Time", "End Time", "Type".
    void LoadHeadings(const orx::CLanguageX *language);
    const std::array<QString, 6> &Headings() const { return m_headings; }

    // Lays the rows out for the current width, sets the scroll ranges and repaints.
    void Relayout();
    // The same from any thread: queued to the window thread.
    void RequestRelayout();
    // Clears rows and selection (any thread); `repaint` queues a relayout.
    void Clear(bool repaint);

    // The row under a point of the viewport; -1 for the header and below the last row.
    int RowAt(const QPoint &viewportPoint) const;

signals:
    // A double-click on a recording row, after its click: aboutToPlay first
    // (nothing needs to act on it), then playRequested. Connect playRequested
    // queued to act after the mouse handling has finished.
    void aboutToPlay();
    void playRequested();
    // The user changed the selection with the mouse.
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool clickAt(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers, bool *onRecording);
    void paintHeader(QPainter &painter, const FileListColumns &columns);
    void paintRow(QPainter &painter, const CDatetimeFileItem &row, const FileListColumns &columns, int y);
    QString toolTipAt(const QPoint &viewportPoint) const;
    void fitHeaderFont();

    CDatetimeFileListModel m_model;
    std::array<QString, 6> m_headings;
    QFont m_headerFont;
};

} // namespace orx::player

#endif
