/*
 * Estimates a run's output size and compares it with the free space on the output folder's file
 * system. RowOutputLengthMs gives a row's trimmed length. PredictOutputBytes multiplies that
 * length by the preset's summed bit rates. CheckFreeSpace adds up the checked rows, applies the
 * margin and compares the total with FreeBytes, and ShortOfSpaceQuestion words a shortage for the
 * user.
 */
#include "app/core/output_space.h"

#include "app/core/row_records.h"
#include "probe/text_helpers.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>

namespace tarnwick::app {

int64_t RowOutputLengthMs(const TlvFilesRecord& row) {
    int64_t length =
        std::max<int64_t>(0, int64_t{row.DurationSec} * 1000 - std::max(row.TrimStart, 0));
    if (row.TrimLength > 0) length = std::min<int64_t>(length, row.TrimLength);
    return length;
}

int64_t PredictOutputBytes(const TlvFilesRecord& row, int presetIndex,
                           const platform::IniStore& settings, const platform::IniStore& presets) {
    // The records the run would make, without a source: the bit rates are the preset's.
    const TRowRecords records = MakeRowRecords(row, presetIndex, "", "", {}, settings, presets);
    const double bitsPerSecond = std::max(records.Output.VideoBitrate, 0) +
                                 static_cast<double>(std::max(records.Output.AudioBitrate, 0));
    // For example, 1,000,000 plus 128,000 bit/s over 10000 ms gives 141,000 bytes per second times
    // 10 s, which is 1,410,000 bytes.
    return std::llround(bitsPerSecond / 8.0 * static_cast<double>(RowOutputLengthMs(row)) / 1000.0);
}

std::optional<int64_t> FreeBytes(const std::string& folder) {
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize bytes.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

std::optional<TSpaceShortage> CheckFreeSpace(const std::vector<TTaskRow>& rows, int presetIndex,
                                             const platform::IniStore& settings,
                                             const platform::IniStore& presets,
                                             const std::string& folder) {
    const std::optional<int64_t> free = FreeBytes(folder);
    if (!free) return std::nullopt;
    int64_t predicted = 0;
    for (const TTaskRow& row : rows)
        if (row.Checked)
            predicted += PredictOutputBytes(row.Record, presetIndex, settings, presets);
    // For example, 1,000,000 predicted bytes need 1,100,000 with the margin; ceil rounds any
    // fraction up.
    const auto needed = static_cast<int64_t>(std::ceil(predicted * (1.0 + FreeSpaceMargin)));
    if (needed <= *free) return std::nullopt;
    return TSpaceShortage{needed, *free};
}

std::string ShortOfSpaceQuestion(const TSpaceShortage& shortage, const std::string& folder) {
    return "The converted files need about " + probe::FormatFileSize(shortage.NeededBytes) +
           " in " + folder + ", but only " + probe::FormatFileSize(shortage.FreeBytes) +
           " are free there.\nStart anyway?";
}

} // namespace tarnwick::app
