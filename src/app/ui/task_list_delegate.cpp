/*
 * Paints a whole task-list row in one pass: an alternating or selection fill, each column's text,
 * a drawn check box and tick in the first column, and a frame around a selected row. Selected rows
 * use separate colours when the view has focus. CheckBoxRect is shared with the view's click test,
 * so the clickable area is exactly the drawn box. editorEvent declines every event, so check
 * toggling is left to the view and the model.
 */
#include "app/ui/task_list_delegate.h"

#include "app/core/themes.h"
#include "app/ui/elided_path.h"
#include "app/ui/task_list_model.h"
#include "app/ui/themes.h"

#include <QPainter>

namespace tarnwick::ui {
namespace {

// The first column's text starts after the check box.
constexpr int CheckBoxColumnWidth = 16;
// Pixels kept clear on both sides of the first column's text once it starts after the check box.
constexpr int CaptionInset = 3;

// A path keeps its file name: rows of one folder differ there.
void DrawCellText(QPainter& painter, const QRect& rect, const QString& text,
                  Qt::Alignment alignment, bool path) {
    if (text.isEmpty() || rect.width() <= 0) return;
    // Source paths are shortened by ElidedPath; other text is cut at the right with an ellipsis to
    // fit the cell.
    const QString shown =
        path ? ElidedPath(text, painter.fontMetrics(), rect.width())
             : painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    // Only the horizontal part of the model's alignment is used, and left is the default when it
    // has none. Text is always centred vertically on a single line.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    painter.drawText(
        rect, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
        shown);
}

} // namespace

TaskListDelegate::TaskListDelegate(const ThemeManager& themes, QObject* parent)
    : QStyledItemDelegate(parent), themes_(themes) {}

// QRect with two corner points includes both, so the box is 12 pixels wide. A row at left 0, top
// 0, bottom 17 gives corners (2, 2) and (13, 15): a box 12 wide and 14 high.
QRect TaskListDelegate::CheckBoxRect(const QRect& rowBounds) {
    return QRect(QPoint(rowBounds.left() + 2, rowBounds.top() + 2),
                 QPoint(rowBounds.left() + 13, rowBounds.bottom() - 2));
}

void TaskListDelegate::PaintRow(QPainter& painter, const QRect& rowBounds,
                                const QVector<QRect>& columns, const QModelIndex& rowIndex,
                                bool selected, bool focused) const {
    painter.save();
    // The fill and the selection frame stop one pixel short of the row's left and right edges.
    const QRect face = rowBounds.adjusted(1, 0, -1, 0);
    // Even rows take a fixed colour, odd rows the theme's colour; selection replaces both.
    QColor fill = rowIndex.row() % 2 == 0 ? QColor(app::EvenRowColour) : themes_.OddRowColour();
    if (selected) fill = QColor(focused ? SelectedFocusedFill : SelectedFill);
    painter.fillRect(face, fill);

    const QAbstractItemModel* model = rowIndex.model();
    painter.setPen(Qt::black);
    for (int column = 0; column < columns.size(); ++column) {
        const QModelIndex cell = model->index(rowIndex.row(), column);
        const QString text = cell.data(Qt::DisplayRole).toString();
        const auto alignment = cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        QRect label = columns[column];
        if (column == 0) {
            painter.save();
            painter.setPen(QPen(Qt::black, 2));
            painter.setBrush(Qt::NoBrush);
            const QRect box = CheckBoxRect(rowBounds);
            painter.drawRect(box);
            if (cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked) {
                // Tick points are relative to the row's top-left, so they fall inside the box that
                // starts at (2, 2).
                const QPoint tick[] = {rowBounds.topLeft() + QPoint(4, 6),
                                       rowBounds.topLeft() + QPoint(6, 11),
                                       rowBounds.topLeft() + QPoint(11, 5)};
                painter.drawPolyline(tick, 3);
            }
            painter.restore();
            // The text starts after the check-box column and is inset by CaptionInset on both
            // sides.
            label.setLeft(label.left() + CheckBoxColumnWidth);
            label.adjust(CaptionInset, 0, -CaptionInset, 0);
        }
        // Only the source column is shortened as a path.
        DrawCellText(painter, label, text, alignment, column == TaskListModel::SourceColumn);
    }

    if (selected) {
        painter.setPen(QColor(focused ? SelectedFocusedFrame : SelectedFrame));
        painter.setBrush(Qt::NoBrush);
        // drawRect's outline reaches one pixel past the rectangle's right and bottom, so shrinking
        // by one keeps the frame on the fill.
        painter.drawRect(face.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

bool TaskListDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                                   const QModelIndex&) {
    return false;
}

QSize TaskListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Only the height is replaced: at least 16 pixels, or the font height plus 2. A 13-pixel font
    // gives 16, and an 18-pixel font gives 20.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Room for the 12-pixel check box with two pixels above and below.
    size.setHeight(std::max(16, option.fontMetrics.height() + 2));
    return size;
}

} // namespace tarnwick::ui
