// The task list's commands: adding, removing and clearing rows, and previewing one.
#include "app/core/file_adding.h"
#include "app/core/library_loading.h"
#include "app/core/output_name.h"
#include "app/core/presets.h"
#include "app/core/task_list_rules.h"
#include "app/ui/file_adder.h"
#include "app/ui/main_window.h"
#include "app/ui/preview_pane.h"
#include "app/ui/task_list.h"
#include "app/ui/task_list_journal.h"

#include <QPushButton>

namespace tarnwick::ui {

// Does nothing while a run is live. The media libraries load before the file dialog opens, so a
// failed load shows no dialog, and choosing no files adds nothing.
void TfrmMain::btnAddClick() {
    if (runLive_) return;
    const auto log = [this](const std::string& line) { AddLogLine(QString::fromStdString(line)); };
    // Without the libraries nothing can be probed; the reason goes to the log only.
    if (!app::LoadMediaLibraries(KivAVC, log)) return;
    const QStringList chosen = desktop_.Files.ChooseSourceFiles(this);
    if (!chosen.isEmpty()) adder_->AddFiles(chosen);
}

void TfrmMain::btnRemoveClick() {
    const int row = SelectedRow();
    if (row < 0 || runLive_) return;
    rows_.Remove(row);
    // A negative answer means no row is left, so the preview goes back to its stopped state
    // instead of following a selection.
    const int next = app::RowToSelectAfterRemoval(row, rows_.rowCount());
    if (next >= 0)
        SelectRow(next);
    else
        form_.preview->imgbtnStopClick();
}

void TfrmMain::btnClearClick() {
    // The component's jobs are dropped along with the rows, and the preview is stopped because no
    // row is left to show.
    if (rows_.rowCount() == 0 || runLive_) return;
    KivAVC.ClearJobs();
    rows_.Clear();
    form_.preview->imgbtnStopClick();
}

void TfrmMain::RestoreTaskList() {
    // The suffix is worked out once from the current preset and shared by every restored source's
    // output name.
    const std::string suffix = app::AddTimeSuffix(app::ReadPresetFileExt(Presets(), PresetIndex()));
    const platform::IniStore settings = Settings();
    const int restored = journal_->OfferRestore(desktop_.Questions, [&](const std::string& source) {
        return app::BuildOutputFileName(source, suffix, settings, desktop_.Messages);
    });
    // When nothing was restored, the buttons and the selection stay as they were.
    if (restored == 0) return;
    for (QPushButton* button :
         {form_.btnStart, form_.btnStartBelow, form_.btnClear, form_.btnRemove})
        button->setEnabled(true);
    SelectRow(0);
}

void TfrmMain::lvFilesDblClick() {
    if (SelectedRow() >= 0) PreviewSelectedRow();
}

} // namespace tarnwick::ui
