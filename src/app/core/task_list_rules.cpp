/*
 * Pure functions that decide menu enablement, check-mark changes and the selection after a
 * removal, using only row counts, the selected index and the live-run flag.
 */
#include "app/core/task_list_rules.h"

#include <algorithm>

namespace tarnwick::app {

bool EditEntriesEnabled(int rowCount, bool runLive) { return rowCount > 0 && !runLive; }

bool PopupEntriesEnabled(int rowCount, int selectedRow, bool runLive) {
    return rowCount > 0 && selectedRow >= 0 && selectedRow < rowCount && !runLive;
}

std::optional<bool> CheckAfterCommand(TCheckCommand command, bool checked, bool selected) {
    switch (command) {
    case TCheckCommand::CheckAll: return true;
    case TCheckCommand::UncheckAll: return false;
    case TCheckCommand::ReverseCheck: return !checked;
    case TCheckCommand::CheckSelected: return selected ? std::optional(true) : std::nullopt;
    case TCheckCommand::UncheckSelected: return selected ? std::optional(false) : std::nullopt;
    }
    return std::nullopt;
}

int RowToSelectAfterRemoval(int removedRow, int rowsLeft) {
    if (rowsLeft <= 0) return -1;
    // Example: removing row 4 of 5 leaves 4 rows, so clamp(4, 0, 3) selects row 3, the new last
    // row; removing row 1 of 5 selects row 1, the row that moved up.
    return std::clamp(removedRow, 0, rowsLeft - 1);
}

} // namespace tarnwick::app
