#pragma once
// What a drop of files and folders onto the task list adds: a dropped file as it is, and for
// a dropped folder the source files below it, the way a file manager shows them.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick::app {

// Shared with the thread that looks through the folders: it counts what it found, and stops
// soon after `Cancelled` is set.
struct TFolderScan {
    std::atomic<bool> Cancelled{false};
    std::atomic<size_t> Found{0};
};

// The paths a drop adds, in the drop's order. A dropped folder gives the files below it whose
// extension the open dialog's first filter lists, compared without regard to case: each
// folder's entries in name order, a subfolder's files where the subfolder stands, at any
// depth. Hidden entries (names starting with ".") below a dropped folder are passed over,
// and no folder is entered twice, so a link that loops back is not followed round. Anything
// else (a file, a vanished path) is kept as it is for the add loop to judge. Any thread.
std::vector<std::string> FilesOfDrop(const std::vector<std::string>& dropped, TFolderScan& scan);

// Name order as a file manager sorts: runs of digits by their number ("clip2" before
// "clip10"), letters without regard to case, ties by the bytes.
bool NameOrderLess(const std::string& left, const std::string& right);

} // namespace tarnwick::app
