/*
 * Keeps the log lines in a list model and draws them in a view that computes each row's place
 * instead of storing it. The vertical scroll bar counts rows, not pixels: its value is the index
 * of the top row, and the geometry, hit testing, selection and painting all derive from that value
 * and the shared row height. The scroll range therefore has to be recomputed whenever the line
 * count, the viewport size or the row height changes, which the overridden event handlers do.
 * Appending goes through the model, whose insert signal brings the view to rowsInserted.
 */
#include "app/log_view.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/dialog_face.h"

namespace tavlo {

int LogModel::rowCount(const QModelIndex& parent) const {
    // A list has no children: answering 0 under a valid parent keeps the model from looking like a
    // tree.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return Line(index.row());
}

Qt::ItemFlags LogModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LogModel::Append(const QString& line) {
    // The new row's index is the old count, and it must be announced before the vector grows so
    // that attached views stay in step.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_lines.push_back(line);
    endInsertRows();
}

void LogModel::Clear() {
    beginResetModel();
    m_lines.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory of a long log to be
    // given back.
    m_lines.shrink_to_fit();
    endResetModel();
}

LogView::LogView(QWidget* parent) : QAbstractItemView(parent), m_model(new LogModel(this)) {
    // The model member is already set here, which matters because setModel resets the view and the
    // reset override reads the line count.
    setModel(m_model);
    // A click selects one line as before; Shift and Ctrl add lines, for a copy.
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the template has none
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DrawBorderAsLine(*this);
}

void LogView::AddLine(const QString& line) {
    m_model->Append(line);
}

QString LogView::SelectedText() const {
    // The selection model gives its indexes in no promised order, for instance after Ctrl clicks
    // from bottom to top, so they are sorted by row.
    QModelIndexList rows = selectionModel()->selectedIndexes();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QString text;
    for (const QModelIndex& index : rows) {
        text += m_model->Line(index.row()) + QLatin1Char('\n');
    }
    return text;
}

QString LogView::AllText() const {
    QString text;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        text += m_model->Line(row) + QLatin1Char('\n');
    }
    return text;
}

void LogView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        const QString text = SelectedText();
        // With nothing selected, the clipboard keeps what it had.
        if (!text.isEmpty()) {
            QApplication::clipboard()->setText(text);
        }
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void LogView::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool LogView::RowInView(int row) const {
    return viewport()->rect().contains(visualRect(m_model->index(row)));
}

int LogView::RowHeight() const {
    if (m_rowHeight == 0) {
        // Every line is one line of text in the view's font: one sample row
        // gives every row's height.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.text = QStringLiteral("0x");
        // The floor of 1 matters: other methods divide by this height. The result is cached until
        // a font or style change sets it back to 0.
        m_rowHeight = std::max(
            {1, fontMetrics().height(), itemDelegate()->sizeHint(option, QModelIndex()).height()});
    }
    return m_rowHeight;
}

int LogView::TopRow() const {
    return verticalScrollBar()->value();
}

int LogView::VisibleRows() const {
    // A row cut off at the bottom is not counted: 330 pixels with rows of 16 give 20. A viewport
    // shorter than one row still gives 1, so paging always moves.
    return std::max(1, viewport()->height() / RowHeight());
}

int LogView::verticalOffset() const {
    return TopRow() * RowHeight();
}

void LogView::UpdateScrollRange() {
    const int visible = VisibleRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visible);
    bar->setSingleStep(1);
    // The maximum is the top row that puts the last line at the bottom: 100 lines with 20 visible
    // give 0 to 80. When all the lines fit, it is 0.
    bar->setRange(0, std::max(0, count() - visible));
}

QRect LogView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_model) {
        return {};
    }
    const int height = RowHeight();
    // Rows above the top one get a negative y: with the top row at 10 and a height of 16, row 8
    // lies at -32 and row 12 at 32.
    return QRect(0, (index.row() - TopRow()) * height, viewport()->width(), height);
}

void LogView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    const int visible = VisibleRows();
    int top = TopRow();
    switch (hint) {
        case PositionAtTop:
            top = row;
            break;
        case PositionAtBottom:
            top = row - visible + 1;
            break;
        case PositionAtCenter:
            top = row - visible / 2;
            break;
        case EnsureVisible:
            if (row < top) {
                top = row;
            } else if (row >= top + visible) {
                // With 20 rows visible from row 10, row 35 moves the top to 16 and becomes the
                // last whole row.
                top = row - visible + 1;
            }
            break;
    }
    // The result may fall outside the scroll range, as for a row near either end; the scroll bar
    // clamps it.
    verticalScrollBar()->setValue(top);
}

QModelIndex LogView::indexAt(const QPoint& point) const {
    if (point.y() < 0 || !viewport()->rect().contains(point)) {
        return {};
    }
    const int row = TopRow() + point.y() / RowHeight();
    return row < count() ? m_model->index(row) : QModelIndex();
}

QModelIndex LogView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    if (count() == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    // Without a current row, movement starts from the top visible one, and a single step up or
    // down lands on that row itself instead of passing it.
    int row = current.isValid() ? current.row() : TopRow();
    switch (action) {
        case MoveUp:
        case MovePrevious:
            row -= current.isValid() ? 1 : 0;
            break;
        case MoveDown:
        case MoveNext:
            row += current.isValid() ? 1 : 0;
            break;
        case MovePageUp:
            row -= VisibleRows();
            break;
        case MovePageDown:
            row += VisibleRows();
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = count() - 1;
            break;
        case MoveLeft:
        case MoveRight:
            break;
    }
    return m_model->index(std::clamp(row, 0, count() - 1));
}

void LogView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect area = rect.normalized();
    const int height = RowHeight();
    // Only the ends are clamped to the existing rows. A rectangle wholly below the last line
    // leaves first past last, which the next test takes as touching no row.
    const int first = std::max(0, TopRow() + area.top() / height);
    const int last = std::min(count() - 1, TopRow() + area.bottom() / height);
    if (first > last) {
        // The empty selection is still passed on, because a command that clears must take effect
        // when the drag touches no line.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), command);
}

QRegion LogView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = TopRow();
    // One row past the whole ones, so that a row partly shown at the bottom is included. Clipping
    // to this span keeps a selection of thousands of lines cheap.
    const int bottom = top + VisibleRows();
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first <= last) {
            region += visualRect(m_model->index(first)).united(visualRect(m_model->index(last)));
        }
    }
    return region;
}

void LogView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = RowHeight();
    const int top = TopRow();
    const QRect dirty = event->rect();
    // Only the rows under the dirty rectangle are painted: with a height of 16, a rectangle from y
    // 40 to 70 covers the third to the fifth visible row.
    const int first = top + std::max(0, dirty.top()) / height;
    const int last = std::min(count() - 1, top + dirty.bottom() / height);
    const QModelIndex current = currentIndex();
    const QStyle::State base = option.state;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        // The option is reused for each row, so the state starts again from the base; otherwise
        // one selected row would mark those after it.
        option.state = base;
        if (selectionModel()->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (index == current && hasFocus()) {
            option.state |= QStyle::State_HasFocus;
        }
        itemDelegate()->paint(&painter, option, index);
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    UpdateScrollRange();
}

void LogView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The height must be dropped before the range is updated, since that update measures it
        // anew.
        m_rowHeight = 0;
        UpdateScrollRange();
    }
    QAbstractItemView::changeEvent(event);
}

void LogView::updateGeometries() {
    UpdateScrollRange();
    QAbstractItemView::updateGeometries();
}

void LogView::scrollContentsBy(int, int) {
    // The offsets are ignored: they come in scroll bar units, which are rows here, and a full
    // repaint reads the new top row.
    viewport()->update();
}

void LogView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    UpdateScrollRange();
    // Only rows that land inside the visible part need drawing.
    const QRect rows = visualRect(m_model->index(start)).united(visualRect(m_model->index(end)));
    if (rows.intersects(viewport()->rect())) {
        viewport()->update(rows);
    }
}

void LogView::reset() {
    QAbstractItemView::reset();
    // Clearing the log arrives here through the model's reset signal, and the range shrinks to 0.
    UpdateScrollRange();
    viewport()->update();
}

}  // namespace tavlo
