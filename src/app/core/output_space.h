#pragma once
// Will the outputs of a run fit? Before a run starts, each checked row's output size is
// predicted from the preset's bit rates and the row's length, and compared with the free space
// of the output folder's file system, so a night's batch does not fail half-way on a full disk.

#include "app/core/task_row.h"
#include "platform/ini_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::app {

// What a run writes beyond the predicted sizes before the free space counts as short: the
// encoders' rate control overshoots now and then, and the file system needs room of its own.
inline constexpr double FreeSpaceMargin = 0.10;

// The length the row's output should have: its duration less the trim start, at most the
// trim length (milliseconds; 0 when the duration is unknown).
int64_t RowOutputLengthMs(const TlvFilesRecord& row);

// The preset's video and audio bit rates over the row's length, in bytes. A bit rate the
// preset takes "as source" counts as 0. Raises platform::EConvertError for a preset value that
// does not parse, as the run would.
int64_t PredictOutputBytes(const TlvFilesRecord& row, int presetIndex,
                           const platform::IniStore& settings, const platform::IniStore& presets);

// Bytes an unprivileged user may still write on the folder's file system; none when the
// folder cannot be examined.
std::optional<int64_t> FreeBytes(const std::string& folder);

struct TSpaceShortage {
    int64_t NeededBytes = 0; // the predictions of the checked rows plus the margin
    int64_t FreeBytes = 0;
};

// The shortage when the checked rows' outputs, with the margin, need more than the folder's
// file system has free; none when they fit or the free space cannot be told.
std::optional<TSpaceShortage> CheckFreeSpace(const std::vector<TTaskRow>& rows, int presetIndex,
                                             const platform::IniStore& settings,
                                             const platform::IniStore& presets,
                                             const std::string& folder);

// The question of the box: how much is needed, how much is free, start anyway?
std::string ShortOfSpaceQuestion(const TSpaceShortage& shortage, const std::string& folder);

} // namespace tarnwick::app
