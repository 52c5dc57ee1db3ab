/*
 * Keeps a copy of the task list on disk in case of a crash. Each change to the rows model restarts
 * a zero-interval single-shot timer, so all changes made by one handler lead to a single Write
 * after it returns. Write stores each row's record, check, trimmed-length text, run state and
 * progress text, plus the unfinished outputs. The destructor removes the file unless
 * KeepForRestore marked it kept. OfferRestore reads the states left behind, asks the user, appends
 * the recovered rows that are not already listed, and then discards the left states.
 */
#include "app/ui/task_list_journal.h"

#include "app/ui/handler_guard.h"
#include "app/ui/task_list_model.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstring>

namespace tarnwick::ui {

TaskListJournal::TaskListJournal(TaskListModel& rows, std::function<void(const QString&)> log,
                                 QObject* parent)
    : QObject(parent), rows_(rows), log_(std::move(log)), pending_(new QTimer(this)) {
    // Every change of one handler (a whole batch of added files) is one write, made as soon
    // as the handler returns.
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, Guarded([this] { Write(); }));
    connect(&rows_, &QAbstractItemModel::rowsInserted, this, [this] { Changed(); });
    connect(&rows_, &QAbstractItemModel::rowsRemoved, this, [this] { Changed(); });
    connect(&rows_, &QAbstractItemModel::modelReset, this, [this] { Changed(); });
    // Updates confined to the Progress column that do not carry the run-state role are skipped, so
    // percentage ticks during a run cause no writes.
    connect(&rows_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // The "Progress" cell's percentage changes several times a second during a
                // run and is only kept with the row's state, which changes when a job starts
                // or ends.
                if (from.column() == TaskListModel::ProgressColumn &&
                    to.column() == TaskListModel::ProgressColumn &&
                    !roles.contains(TaskListModel::RunStateRole))
                    return;
                Changed();
            });
}

// A normal exit removes the copy, so only a crash or KeepForRestore leaves it behind.
TaskListJournal::~TaskListJournal() {
    if (!kept_) file_.Remove();
}

// Writes at once, bypassing the timer. kept_ comes from written_, which is true once any write has
// succeeded, not necessarily this one.
void TaskListJournal::KeepForRestore() {
    pending_->stop();
    Write();
    kept_ = written_;
}

void TaskListJournal::SetUnfinished(std::vector<app::TUnfinishedOutput> outputs) {
    unfinished_ = std::move(outputs);
    Changed();
}

// Restarting a timer that is already running still gives one write, made once control returns to
// the event loop.
void TaskListJournal::Changed() { pending_->start(); }

void TaskListJournal::Write() {
    app::TTaskListState state;
    for (int row = 0; row < rows_.rowCount(); ++row)
        state.Rows.push_back({rows_.Record(row), rows_.Checked(row),
                              rows_.CellText(row, TaskListModel::TrimmedColumn).toStdString(),
                              rows_.RunState(row),
                              rows_.CellText(row, TaskListModel::ProgressColumn).toStdString()});
    state.Unfinished = unfinished_;
    // An empty list is not written until a write has succeeded. After that, an emptied list is
    // still written, so the file cannot keep rows that were removed.
    if (state.Rows.empty() && !written_) return;
    if (!file_.Write(state)) {
        // Said once; the list itself is unharmed, only its copy against a crash is missing.
        if (written_ || log_ == nullptr) return;
        log_(QStringLiteral("The task list cannot be saved to %1: %2")
                 .arg(QString::fromStdString(file_.Path()),
                      QString::fromUtf8(std::strerror(errno))));
        log_ = nullptr;
        return;
    }
    written_ = true;
}

int TaskListJournal::OfferRestore(
    QuestionBox& questions,
    const std::function<std::string(const std::string& source)>& destination) {
    app::TLeftStates left;
    // Nothing left behind: returns 0 without asking.
    if (left.States().empty()) return 0;
    const app::TRecoveredRows recovered = app::RecoverLeftRows(left.States());
    for (const std::string& line : recovered.Log)
        if (log_) log_(QString::fromStdString(line));
    const int count = static_cast<int>(recovered.Rows.size());
    const QString files =
        count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
    const QString program = QCoreApplication::applicationName();
    int restored = 0;
    // With nothing recovered, no question is asked, but the left states are still discarded below.
    if (count > 0 && questions.AskYesNo(program,
                                        QStringLiteral("%1 was not closed normally last time. "
                                                       "Restore its task list of %2?")
                                            .arg(program, files),
                                        QuestionBox::TDefault::Yes)) {
        for (const app::TSavedRow& saved : recovered.Rows) {
            // A source already in the list is skipped. The destination is recomputed through the
            // caller's function, not taken from the saved record.
            if (rows_.Contains(saved.Record.SourceFile)) continue;
            app::TlvFilesRecord record = saved.Record;
            record.DestFile = destination(record.SourceFile);
            const int row = rows_.Append(record);
            rows_.SetChecked(row, saved.Checked);
            rows_.SetTrimmedLength(row, QString::fromStdString(saved.TrimmedText));
            rows_.SetProgress(row, QString::fromStdString(saved.ProgressText));
            rows_.SetRunState(row, saved.State);
            ++restored;
        }
    }
    // Discarded whether the user accepted or declined, so the same states are never offered twice.
    left.Discard();
    return restored;
}

} // namespace tarnwick::ui
