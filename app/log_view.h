#pragma once
// The event log's list: its lines in a small model, and a view whose rows all
// have one height. A session of cut cycles logs a line per status poll and the
// log is never trimmed, so neither adding a line nor drawing may depend on how
// many lines are already there. The list views of the toolkit lay every row out
// again whenever a row is added; with rows of one height a row's place is its
// index times that height, so this view needs no layout at all.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tavlo {

class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void Append(const QString& line);
    void Clear();
    const QString& Line(int row) const { return m_lines[static_cast<size_t>(row)]; }

private:
    std::vector<QString> m_lines;
};

class LogView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit LogView(QWidget* parent = nullptr);

    // Adds a line at the end; the caller brings it into view (ScrollToEnd).
    void AddLine(const QString& line);
    int count() const { return m_model->rowCount(); }
    QString Line(int row) const { return m_model->Line(row); }
    void clear() { m_model->Clear(); }
    // Brings the last line into view, at the bottom of the list.
    void ScrollToEnd();
    // True when the whole row lies inside the visible part of the list.
    bool RowInView(int row) const;
    // The selected lines in order, and all lines, each ended by a line feed:
    // what Ctrl+C copies and what the log's save writes.
    QString SelectedText() const;
    QString AllText() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void reset() override;

private:
    int RowHeight() const;
    int TopRow() const;
    // Rows that fit whole in the viewport (at least one).
    int VisibleRows() const;
    void UpdateScrollRange();

    LogModel* m_model;
    mutable int m_rowHeight = 0;  // 0: not measured yet (font or style changed)
};

}  // namespace tavlo
