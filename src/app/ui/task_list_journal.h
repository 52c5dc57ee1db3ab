#pragma once
// The task list kept on disk (app/core/task_list_state.h): every change to the rows (added,
// removed, cleared, checked, trimmed, cropped, their run states) and to the outputs a run has
// open is written to this program's state file before the window goes back to waiting for the
// user; the file goes when the journal does, that is when the main window closes normally,
// unless the program was told to end from outside (KeepForRestore). At start the journal
// offers back the rows of a program that did not close normally.

#include "app/core/task_list_state.h"
#include "app/ui/desktop.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace tarnwick::ui {

class TaskListModel;

class TaskListJournal : public QObject {
    Q_OBJECT
public:
    // `log` takes one line for the main window's log. The model must outlive the journal.
    TaskListJournal(TaskListModel& rows, std::function<void(const QString&)> log,
                    QObject* parent = nullptr);
    // A normal end: the state file is removed (unless kept for a restore).
    ~TaskListJournal() override;

    // The program ends but was not closed by the user (a signal at logout, say): the list is
    // written now and left on disk, so the next start offers it back.
    void KeepForRestore();

    // The outputs the run has opened and not finished, the converting one first.
    void SetUnfinished(std::vector<app::TUnfinishedOutput> outputs);

    // The rows that programs which did not close normally left behind: their unfinished
    // outputs are removed, and when any row is left the user is asked whether to restore
    // them ("Yes" is the default answer); restored rows are appended with their checks, trims,
    // crops, run states and "Progress" cells, their destination named again by `destination`
    // (from the source path). Returns the rows restored.
    int OfferRestore(QuestionBox& questions,
                     const std::function<std::string(const std::string& source)>& destination);

    const std::string& StatePath() const { return file_.Path(); }

private:
    void Changed();
    void Write();

    TaskListModel& rows_;
    std::function<void(const QString&)> log_;
    app::TTaskListStateFile file_;
    std::vector<app::TUnfinishedOutput> unfinished_;
    QTimer* pending_;
    bool written_ = false; // a file exists (an empty list never made one)
    bool kept_ = false;    // the file stays when the journal goes
};

} // namespace tarnwick::ui
