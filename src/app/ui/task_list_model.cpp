/*
 * Serves a list of rows to Qt views as a flat table, with each row holding a record, a check mark
 * and its display texts. Every change goes through the model's begin/end calls or dataChanged, so
 * attached views stay in step. Columns appear with the first appended row and vanish with the last
 * removal or a Clear, so an empty list shows no headers. Setters touch one cell and announce only
 * the role they changed, while edits made through MutableRecord need RecordChanged afterwards to
 * refresh the whole row.
 */
#include "app/ui/task_list_model.h"

#include <QFileInfo>

#include <array>

namespace tarnwick::ui {
namespace {

constexpr std::array<const char*, TaskListModel::ColumnCount> Captions = {
    "Source", "Length", "Trimmed Length", "Destination File", "Progress"};
constexpr std::array<int, TaskListModel::ColumnCount> Widths = {140, 70, 90, 120, 60};

} // namespace

// at() throws std::out_of_range for a column outside 0..4 rather than reading past the table.
int TaskListModel::ColumnWidth(int column) { return Widths.at(static_cast<size_t>(column)); }

int TaskListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TaskListModel::columnCount(const QModelIndex& parent) const {
    // Zero columns while the list has no rows, which makes headerData below refuse every section
    // then.
    return parent.isValid() || !hasColumns_ ? 0 : ColumnCount;
}

QString TaskListModel::CellText(int row, int column) const {
    const Row& entry = rows_.at(static_cast<size_t>(row));
    switch (column) {
    case SourceColumn: return QString::fromStdString(entry.Record.SourceFile);
    case LengthColumn: return QString::number(entry.Record.DurationSec);
    case TrimmedColumn: return entry.Trimmed;
    case DestinationColumn:
        return QFileInfo(QString::fromStdString(entry.Record.DestFile)).fileName();
    case ProgressColumn: return entry.Progress;
    default: return {};
    }
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
    // Only the Source cell carries a check box; flags() marks that same column user-checkable.
    if (role == Qt::CheckStateRole && index.column() == SourceColumn)
        return rows_[static_cast<size_t>(index.row())].Checked ? Qt::Checked : Qt::Unchecked;
    // The source cell may be cut: the whole path is its tip.
    if (role == Qt::ToolTipRole && index.column() == SourceColumn)
        return CellText(index.row(), SourceColumn);
    if (role == Qt::ToolTipRole && index.column() == ProgressColumn) {
        const QString& tip = rows_[static_cast<size_t>(index.row())].ProgressTip;
        // An empty tip returns an invalid QVariant, so the view shows no tooltip at all rather
        // than an empty one.
        return tip.isEmpty() ? QVariant() : tip;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Uses the live column count, so while the list is empty every section is refused.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return QString(Captions[static_cast<size_t>(section)]);
    return {};
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == SourceColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TaskListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Refuses anything but the Source check box, and every click while a run has the list locked;
    // returning false tells the view nothing changed.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != SourceColumn || locked_)
        return false;
    SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

int TaskListModel::Append(const app::TlvFilesRecord& record) {
    // The first row brings the five columns, announced before the row so views get columns before
    // any row needs them.
    if (!hasColumns_) {
        beginInsertColumns({}, 0, ColumnCount - 1);
        hasColumns_ = true;
        endInsertColumns();
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    // New rows start checked, with Trimmed Length showing the full duration (95 seconds gives
    // "95"), empty progress and tip, and run state None.
    rows_.push_back({record, true, QString::number(record.DurationSec), QString(), QString()});
    endInsertRows();
    return row;
}

void TaskListModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    // Removing the last row also takes the columns away, mirroring Append.
    if (rows_.empty()) {
        beginRemoveColumns({}, 0, ColumnCount - 1);
        hasColumns_ = false;
        endRemoveColumns();
    }
}

void TaskListModel::Clear() {
    // An empty list returns early, so no reset is announced; otherwise one reset replaces per-row
    // removals and drops the columns in the same step.
    if (rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    hasColumns_ = false;
    endResetModel();
}

void TaskListModel::RecordChanged(int row) {
    // No role list: views refetch every role of every cell in the row, since any field of the
    // record may have changed.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TaskListModel::SetChecked(int row, bool checked) {
    Row& entry = rows_.at(static_cast<size_t>(row));
    // An unchanged mark emits nothing, so ApplyCheckCommand signals only the rows that actually
    // flip.
    if (entry.Checked == checked) return;
    entry.Checked = checked;
    CellChanged(row, SourceColumn, Qt::CheckStateRole);
}

void TaskListModel::ApplyCheckCommand(app::TCheckCommand command, int selectedRow) {
    for (int row = 0; row < rowCount(); ++row)
        if (const auto checked = app::CheckAfterCommand(command, Checked(row), row == selectedRow))
            SetChecked(row, *checked);
}

bool TaskListModel::Contains(const std::string& sourceFile) const {
    for (const Row& entry : rows_)
        if (entry.Record.SourceFile == sourceFile) return true;
    return false;
}

void TaskListModel::SetTrimmedLength(int row, const QString& text) {
    rows_.at(static_cast<size_t>(row)).Trimmed = text;
    CellChanged(row, TrimmedColumn, Qt::DisplayRole);
}

void TaskListModel::SetProgress(int row, const QString& text) {
    Row& entry = rows_.at(static_cast<size_t>(row));
    entry.Progress = text;
    // A new progress text drops any failure tooltip left from an earlier attempt.
    entry.ProgressTip.clear();
    CellChanged(row, ProgressColumn, Qt::DisplayRole);
}

void TaskListModel::SetProgressToolTip(int row, const QString& text) {
    rows_.at(static_cast<size_t>(row)).ProgressTip = text;
    CellChanged(row, ProgressColumn, Qt::ToolTipRole);
}

void TaskListModel::SetRunState(int row, app::TRowState state) {
    Row& entry = rows_.at(static_cast<size_t>(row));
    if (entry.State == state) return;
    entry.State = state;
    // Announced under RunStateRole on the Progress cell; data() answers nothing for that role, so
    // listeners read RunState() instead.
    CellChanged(row, ProgressColumn, RunStateRole);
}

std::vector<app::TTaskRow> TaskListModel::TaskRows() const {
    std::vector<app::TTaskRow> rows;
    rows.reserve(rows_.size());
    for (const Row& entry : rows_)
        rows.push_back({entry.Record, entry.Checked});
    return rows;
}

void TaskListModel::CellChanged(int row, int column, int role) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {role});
}

} // namespace tarnwick::ui
