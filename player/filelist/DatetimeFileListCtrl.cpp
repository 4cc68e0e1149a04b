/*
 * Paints and handles the date/time file list as a scroll area. The model holds the rows and their
 * selection, and this widget paints only the visible rows below a fixed header. Relayout
 * recomputes the model layout, scroll ranges and header font from the viewport width; it runs on
 * construction, resize and font change. Presses go through clickAt, which maps the point to a row
 * and lets the model apply a plain, range or toggle click before selectionChanged is emitted. A
 * double-click on a recording also asks for play. Tooltips come from toolTipAt via viewportEvent.
 */
#include "DatetimeFileListCtrl.h"

#include "FileListPalette.h"
#include "FileListTexts.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace orx::player {

namespace {

QString qs(const std::string &text) { return QString::fromStdString(text); }

// CellRect is in list coordinates; `dx` and `dy` shift it to where it is drawn in the viewport.
QRect toRect(const CellRect &c, int dx, int dy) { return QRect(c.x + dx, c.y + dy, c.width, c.height); }

// Draws `text` centred in `rect` with every digit in a slot as wide as the
// widest digit, so times keep their place whatever the font's own figures.
void drawTabular(QPainter &painter, const QRect &rect, const QString &text)
{
    const QFontMetrics metrics(painter.font());
    int digit = 0;
    // Measures all ten digits to find the widest one, which sets the width of every digit slot.
    for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    int width = 0;
    for (QChar c : text)
        width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    int x = rect.x() + (rect.width() - width) / 2;
    // Centres the ascent-to-descent box vertically, just as the horizontal start centres the total
    // slot width.
    const int baseline = rect.y() + (rect.height() + metrics.ascent() - metrics.descent()) / 2;
    for (QChar c : text) {
        const int slot = c.isDigit() ? digit : metrics.horizontalAdvance(c);
        // Each character sits centred in its slot, so a narrow digit such as 1 stays in the middle
        // of a full digit width.
        painter.drawText(x + (slot - metrics.horizontalAdvance(c)) / 2, baseline, QString(c));
        x += slot;
    }
}

// Draws `text` centred in `cell`; a text too wide is drawn up to two points
// smaller before it is shortened with an ellipsis (the tooltip has it whole).
void drawFittedText(QPainter &painter, const QRect &cell, const QString &text)
{
    // Leaves 2 px of room on each side of the cell.
    const int room = cell.width() - 4;
    QFont font = painter.font();
    const qreal size = font.pointSizeF();
    // Tries half-point steps down from the current size, at most 2 points lower and never at or
    // below 5. A 9 pt font tries 9, 8.5, 8, 7.5 and 7. If none fits, the last size tried is kept
    // and the text is elided at that size. For a font sized in pixels, pointSizeF is -1 and the
    // loop does not run.
    for (qreal smaller = size; smaller >= size - 2 && smaller > 5; smaller -= 0.5) {
        font.setPointSizeF(smaller);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
    }
    painter.save();
    painter.setFont(font);
    painter.drawText(cell, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
    painter.restore();
}

void drawFramedCell(QPainter &painter, const QRect &cell)
{
    painter.save();
    painter.setPen(palette::ListFrame());
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel frame inside the cell's right and bottom edges.
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

CDatetimeFileListCtrl::CDatetimeFileListCtrl(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Headings are set before Relayout, which fits the header font to them.
    LoadHeadings(nullptr);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step scrolls one row vertically and one date column horizontally.
    verticalScrollBar()->setSingleStep(kListRowHeight);
    horizontalScrollBar()->setSingleStep(kListDateColumnWidth);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    Relayout();
}

void CDatetimeFileListCtrl::LoadHeadings(const orx::CLanguageX *language)
{
    const std::array<std::string, 6> headings = ListHeadings(language);
    for (size_t i = 0; i < headings.size(); ++i)
        m_headings[i] = qs(headings[i]);
    // The header font depends on the heading texts, so new texts refit it.
    fitHeaderFont();
    viewport()->update();
}

// The header keeps the list's fixed 35-pixel date columns; a heading that does
// not fit in the list's own font is drawn in a smaller one rather than cut.
void CDatetimeFileListCtrl::fitHeaderFont()
{
    const FileListColumns columns = ComputeColumns(viewport()->width());
    m_headerFont = font();
    // Shrinks from the widget font's size in half-point steps until every heading fits its column
    // less 4 px, stopping at 6 points at the lowest. The last size tried is kept even when nothing
    // fits; a pixel-sized font skips the loop and keeps font().
    for (qreal size = m_headerFont.pointSizeF(); size > 5.5; size -= 0.5) {
        QFont f = font();
        f.setPointSizeF(size);
        const QFontMetrics metrics(f);
        bool fits = true;
        for (int i = 0; i < kColumnCount; ++i)
            fits = fits && metrics.horizontalAdvance(m_headings[i]) <= columns.width[i] - 4;
        m_headerFont = f;
        if (fits) break;
    }
}

void CDatetimeFileListCtrl::Relayout()
{
    const int width = viewport()->width();
    m_model.Layout(width);
    const FileListColumns columns = ComputeColumns(width);
    // Both ranges are clamped at 0, so content smaller than the viewport does not scroll.
    verticalScrollBar()->setRange(0, std::max(0, m_model.ContentHeight() - viewport()->height()));
    // A page is the viewport minus the header, but never less than one row.
    verticalScrollBar()->setPageStep(std::max(kListRowHeight, viewport()->height() - kListHeaderHeight));
    horizontalScrollBar()->setRange(0, std::max(0, columns.totalWidth - width));
    horizontalScrollBar()->setPageStep(std::max(1, width));
    fitHeaderFont();
    viewport()->update();
}

void CDatetimeFileListCtrl::RequestRelayout()
{
    // Queued, so Relayout runs later from the event loop rather than inside the caller, for
    // example Clear.
    QMetaObject::invokeMethod(this, [this] { Relayout(); }, Qt::QueuedConnection);
}

void CDatetimeFileListCtrl::Clear(bool repaint)
{
    m_model.Clear();
    if (repaint) RequestRelayout();
}

int CDatetimeFileListCtrl::RowAt(const QPoint &viewportPoint) const
{
    // Points in the header or below the viewport hit no row.
    if (viewportPoint.y() < kListHeaderHeight || viewportPoint.y() >= viewport()->height()) return -1;
    // The point is converted to content coordinates: with a scroll value of 0, a point
    // kListHeaderHeight + 2 * kListRowHeight + 1 down falls in row 2.
    const int contentY = viewportPoint.y() + verticalScrollBar()->value() - kListHeaderHeight;
    const int row = contentY / kListRowHeight;
    return row >= 0 && static_cast<size_t>(row) < m_model.RowCount() ? row : -1;
}

void CDatetimeFileListCtrl::paintHeader(QPainter &painter, const FileListColumns &columns)
{
    // The header follows horizontal scrolling but always stays at y 0.
    const int dx = -horizontalScrollBar()->value();
    painter.fillRect(QRect(0, 0, viewport()->width(), kListHeaderHeight), palette::ListHeaderFill());
    painter.setFont(m_headerFont);
    painter.setPen(palette::ListHeaderText());
    for (int i = 0; i < kColumnCount; ++i) {
        const QRect cell(columns.x[i] + dx, 0, columns.width[i], kListHeaderHeight);
        drawFramedCell(painter, cell);
        painter.setPen(palette::ListHeaderText());
        painter.drawText(cell, Qt::AlignCenter, m_headings[i]);
    }
}

void CDatetimeFileListCtrl::paintRow(QPainter &painter, const CDatetimeFileItem &row, const FileListColumns &columns,
                                     int y)
{
    const int dx = -horizontalScrollBar()->value();
    // Spans at least the viewport width, so a group's fill reaches the right edge even when the
    // columns are narrower.
    const QRect full(dx, y, std::max(columns.totalWidth, viewport()->width()), kListRowHeight);
    painter.setFont(font());
    if (row.level != kLevelRecording) {
        painter.fillRect(full, palette::ListGroupFill());
        // Levels 1 to 3 map to columns 0 to 2, so the year, month and day columns must come first.
        const int column = row.level - kLevelYear; // year, month or day column
        const QRect cell(columns.x[column] + dx, y, columns.width[column], kListRowHeight);
        drawFramedCell(painter, cell);
        painter.setPen(palette::ListText());
        drawTabular(painter, cell, qs(GroupText(row)));
        return;
    }
    const bool focused = hasFocus();
    QColor text = palette::ListText();
    if (row.selected) {
        // The recording's own cells carry the selection; the date columns stay
        // clear so the groups read as a tree beside it.
        const QRect cells(columns.x[kColumnStart] + dx, y, full.right() + 1 - (columns.x[kColumnStart] + dx),
                          kListRowHeight);
        painter.fillRect(cells, focused ? palette::ListSelectedFocusFill() : palette::ListSelectedFill());
        text = focused ? palette::ListSelectedFocusText() : palette::ListSelectedText();
    }
    // Cells are laid out in list coordinates; shift them to where the row is drawn.
    const int dy = y - row.startRect.y;
    const QRect start = toRect(row.startRect, dx, dy), end = toRect(row.endRect, dx, dy),
                type = toRect(row.typeRect, dx, dy);
    for (const QRect &cell : {start, end, type})
        drawFramedCell(painter, cell);
    painter.setPen(text);
    drawTabular(painter, start, qs(TimeText(row.startFields)));
    drawTabular(painter, end, qs(TimeText(row.endFields)));
    drawFittedText(painter, type, qs(row.typeText));
}

void CDatetimeFileListCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette::ListBackground());
    const FileListColumns columns = ComputeColumns(viewport()->width());
    const int scrollY = verticalScrollBar()->value();
    // The first visible row comes from the scroll offset; two extra rows cover rows that are
    // partly shown at the top and bottom.
    const size_t first = static_cast<size_t>(scrollY / kListRowHeight);
    const size_t count = static_cast<size_t>(viewport()->height() / kListRowHeight + 2);
    painter.save();
    // The clip keeps rows scrolled above the header line from drawing over it, and the header is
    // painted last on top.
    painter.setClipRect(QRect(0, kListHeaderHeight, viewport()->width(), viewport()->height()));
    // Near the end of the list the model can return fewer than `count` rows.
    const std::vector<CDatetimeFileItem> rows = m_model.Rows(first, count);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Y comes from the row's absolute index, so a partly scrolled row starts above the header
        // and is clipped.
        const int y = kListHeaderHeight + static_cast<int>(first + i) * kListRowHeight - scrollY;
        paintRow(painter, rows[i], columns, y);
    }
    painter.restore();
    paintHeader(painter, columns);
}

void CDatetimeFileListCtrl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The base class runs first so the viewport already has its new size.
    Relayout();
}

bool CDatetimeFileListCtrl::clickAt(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers, bool *onRecording)
{
    *onRecording = false;
    const int index = RowAt(viewportPoint);
    // In all-selected mode, clicks never change the selection.
    if (index < 0 || m_model.IsAllSelectedMode()) return false;
    const auto row = m_model.Row(static_cast<size_t>(index));
    if (!row) return false;
    ClickKind kind = ClickKind::Plain;
    // Shift takes precedence over Ctrl when both are held.
    if (modifiers & Qt::ShiftModifier)
        kind = ClickKind::Range;
    else if (modifiers & Qt::ControlModifier)
        kind = ClickKind::Toggle;
    // When the model rejects the click there is no repaint, no signal and no play.
    if (!m_model.Click(static_cast<size_t>(index), kind)) return false;
    *onRecording = row->level == kLevelRecording;
    viewport()->update();
    emit selectionChanged();
    return true;
}

void CDatetimeFileListCtrl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    bool onRecording = false;
    // A single press only selects; the result is not needed here.
    clickAt(event->position().toPoint(), event->modifiers(), &onRecording);
    event->accept();
}

void CDatetimeFileListCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    bool onRecording = false;
    // Play is requested only when the model accepted the click and it landed on a recording;
    // aboutToPlay comes before playRequested.
    if (clickAt(event->position().toPoint(), event->modifiers(), &onRecording) && onRecording) {
        emit aboutToPlay();
        emit playRequested();
    }
    event->accept();
}

void CDatetimeFileListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    // A left release is consumed so the base class does nothing with it.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

QString CDatetimeFileListCtrl::toolTipAt(const QPoint &viewportPoint) const
{
    // Over the header, the tip is the full heading of the column under the pointer, after shifting
    // x by the horizontal scroll. This is useful when the heading is drawn in a smaller font.
    if (viewportPoint.y() < kListHeaderHeight) {
        const FileListColumns columns = ComputeColumns(viewport()->width());
        const int x = viewportPoint.x() + horizontalScrollBar()->value();
        for (int i = 0; i < kColumnCount; ++i)
            if (x >= columns.x[i] && x < columns.x[i] + columns.width[i]) return m_headings[i];
        return {};
    }
    const int index = RowAt(viewportPoint);
    if (index < 0) return {};
    const auto row = m_model.Row(static_cast<size_t>(index));
    if (!row) return {};
    const CalendarFields &s = row->startFields, &e = row->endFields;
    // A group shows its date down to its own level. A recording shows its start-to-end range, type
    // text and path on three lines.
    if (row->level == kLevelYear) return QString::number(s.year);
    if (row->level == kLevelMonth) return QString::asprintf("%04d-%02d", s.year, s.month);
    if (row->level == kLevelDay) return QString::asprintf("%04d-%02d-%02d", s.year, s.month, s.day);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d - %04d-%02d-%02d %02d:%02d:%02d", s.year, s.month, s.day,
                             s.hour, s.minute, s.second, e.year, e.month, e.day, e.hour, e.minute, e.second) +
           QStringLiteral("\n") + qs(row->typeText) + QStringLiteral("\n") + qs(row->path);
}

bool CDatetimeFileListCtrl::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipAt(help->pos());
        // An empty tip hides any tooltip already showing. The event is consumed either way.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CDatetimeFileListCtrl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Selected rows use different colours with and without focus, so a focus change needs a
    // repaint.
    viewport()->update();
}

void CDatetimeFileListCtrl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CDatetimeFileListCtrl::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes how the headings fit, so the layout and header font are recomputed.
    if (event->type() == QEvent::FontChange) Relayout();
}

} // namespace orx::player
