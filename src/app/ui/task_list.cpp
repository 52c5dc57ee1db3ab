/*
 * Shows the task list model as a flat, single-selection list whose rows TaskListDelegate::PaintRow
 * paints whole, one row at a time. Each time columns are inserted or removed or the model resets,
 * every column gets its designed width or the header's hint if that is wider, and the header is
 * hidden when there are no columns. A check is toggled through the model's SetChecked, either by a
 * left click inside the delegate's check-box rectangle or by Space on the selected row. An empty
 * list shows a background picture instead of rows.
 */
#include "app/ui/task_list.h"

#include "app/core/app_paths.h"
#include "app/ui/task_list_delegate.h"
#include "app/ui/task_list_model.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick::ui {

TaskListView::TaskListView(TaskListModel& model, const ThemeManager& themes, QWidget* parent)
    : QTreeView(parent), model_(model), delegate_(new TaskListDelegate(themes, this)),
      background_(QString::fromStdString(app::ListBackgroundPicturePath())) {
    setModel(&model_);
    setItemDelegate(delegate_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths are set only here and at construction, so a model change that replaces the
    // columns must come through one of these signals.
    connect(&model_, &QAbstractItemModel::columnsInserted, this, &TaskListView::ColumnsChanged);
    connect(&model_, &QAbstractItemModel::columnsRemoved, this, &TaskListView::ColumnsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, &TaskListView::ColumnsChanged);
    ColumnsChanged();
}

void TaskListView::ColumnsChanged() {
    const bool report = model_.columnCount() > 0;
    header()->setVisible(report);
    if (!report) return;
    // The designed widths, or wider where the font would cut a caption.
    for (int column = 0; column < model_.columnCount(); ++column)
        setColumnWidth(column, std::max(TaskListModel::ColumnWidth(column),
                                        header()->sectionSizeHint(column)));
}

// -1 when no row is selected; single selection leaves at most one row.
int TaskListView::SelectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// An out-of-range row, -1 included, clears the selection. A valid row becomes current, is selected
// across all columns and is scrolled into view.
void TaskListView::SelectRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

// The union of the first and last cells' visual rectangles, which is the whole visible row. The
// view uses it for the check-box hit test in the same way drawRow hands the delegate its bounds.
QRect TaskListView::RowBounds(int row) const {
    const QRect first = visualRect(model_.index(row, 0));
    const QRect last = visualRect(model_.index(row, model_.columnCount() - 1));
    return first.united(last);
}

// Builds each column's rectangle from its viewport position, which already allows for horizontal
// scrolling, and hands the whole row to the delegate in one call. Selection is asked by row, so a
// row looks selected whichever cell is current.
void TaskListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QVector<QRect> columns;
    for (int column = 0; column < model_.columnCount(); ++column) {
        const int left = columnViewportPosition(column);
        columns.push_back(
            QRect(left, option.rect.top(), columnWidth(column), option.rect.height()));
    }
    const QRect bounds = columns.isEmpty() ? option.rect : columns.first().united(columns.last());
    const bool selected = selectionModel()->isRowSelected(index.row(), index.parent());
    delegate_->PaintRow(*painter, bounds, columns, index, selected, hasFocus());
}

// With no rows, the base class is skipped: the viewport gets the base colour and the picture drawn
// unscaled at its top-left corner. A picture that failed to load leaves only the base colour.
void TaskListView::paintEvent(QPaintEvent* event) {
    if (model_.rowCount() > 0) {
        QTreeView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    if (!background_.isNull()) painter.drawImage(0, 0, background_);
}

// The index is read before the base class handles the press, and the base class selects the row
// first. A click on the box therefore selects the row and toggles it. A right press reports its
// screen position after the selection moved, so a menu opened there applies to the clicked row.
void TaskListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        emit RightButtonPressed(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton && index.isValid() &&
        TaskListDelegate::CheckBoxRect(RowBounds(index.row()))
            .contains(event->position().toPoint()))
        ToggleCheck(index.row());
}

// Space toggles the selected row's check and does not reach the base class; any other key, or
// Space with no selection, keeps the default handling.
void TaskListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && SelectedRow() >= 0) {
        ToggleCheck(SelectedRow());
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The whole viewport is repainted because the delegate picks a selected row's fill and frame by
// whether the view has focus.
void TaskListView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void TaskListView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void TaskListView::ToggleCheck(int row) { model_.SetChecked(row, !model_.Checked(row)); }

} // namespace tarnwick::ui
