/*
 * Turns progress and end events into display texts and end-of-job decisions, keeping no state
 * between calls; ProgressTexts takes its bar value from ProgressPercent.
 */
#include "app/core/run_progress.h"

#include <algorithm>

namespace tarnwick::app {

int ProgressPercent(int32_t currentMs, int32_t totalMs) {
    if (totalMs <= 0) return 0;
    // Multiplying in 64 bits keeps currentMs × 100 from overflowing int32_t; e.g. 1500 of 3000 ms
    // gives 50, while 4000 of 3000 clamps to 100.
    return static_cast<int>(std::clamp<int64_t>(int64_t{currentMs} * 100 / totalMs, 0, 100));
}

TProgressTexts ProgressTexts(int jobIndex, int jobCount, int32_t currentMs, int32_t totalMs,
                             int64_t currentSize, const std::string& outputFileName) {
    TProgressTexts texts;
    texts.Percent = ProgressPercent(currentMs, totalMs);
    texts.Cell = std::to_string(texts.Percent) + "%";
    texts.Time = std::to_string(currentMs / 1000) + " Second";
    texts.Length = std::to_string(totalMs / 1000) + " Second";
    texts.Size = std::to_string(currentSize / 1000) + " kb";
    // Counts from one: jobIndex 1 of 3 jobs reads "[2/3]".
    texts.Counter.assign(1, '[')
        .append(std::to_string(jobIndex + 1))
        .append("/")
        .append(std::to_string(jobCount))
        .append("]");
    texts.Output = outputFileName;
    return texts;
}

TTerminateActions TerminateActions(int jobIndex, bool finished, bool exception, int runLength,
                                   bool openFolderTicked, bool shutDownTicked) {
    TTerminateActions actions;
    if (jobIndex < 0) {
        actions.RunOver = true;
        return actions;
    }
    actions.MarkFinished = finished;
    // Only a finished job at the run's last index (jobIndex 2 with runLength 3) may open the
    // folder or shut down; an unfinished last job does neither.
    const bool lastOfRun = finished && jobIndex + 1 == runLength;
    actions.OpenFolder = lastOfRun && openFolderTicked;
    actions.ShutDown = lastOfRun && shutDownTicked;
    actions.ShowWarning = exception;
    return actions;
}

} // namespace tarnwick::app
