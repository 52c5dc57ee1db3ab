#pragma once
// What the end of a job and of a run tell the user beyond the progress texts: a full disk that
// stops the run, and the notice of how the run went.

#include <string>

namespace tarnwick::app {

// The job failed because its output's disk (or the user's quota on it) is full. Every later
// job of the run would fail the same way, so the run stops at this one.
bool IsDiskFullFailure(const std::string& message);

// The warning of that job: the output that could not be written, and that the run stopped.
std::string DiskFullText(const std::string& output, const std::string& message);

// The desktop notification at the end of a run: "Conversion finished" and how many files were
// converted and how many were not.
struct TRunEndNotice {
    std::string Summary;
    std::string Body;
};
TRunEndNotice RunEndNotice(int converted, int failed);

// The caption of the notification's action.
inline constexpr const char* OpenOutputFolderAction = "Open Output Folder";

} // namespace tarnwick::app
