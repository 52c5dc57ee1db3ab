/*
 * Probes paths for the add loop and turns each result into a row. ProbeFileForAdding adds a
 * regular file as a converter job to reach its probe, copies out the information text,
 * whole-second duration and size, and removes the job. TAddBatch is made on the window thread and
 * notes which paths were already listed. Its Take, called for each path in order, skips the path,
 * logs an open error, or logs the probe and appends a record through the sink. AddSummaryText
 * formats the closing counts.
 */
#include "app/core/file_adding.h"

#include "app/core/output_name.h"
#include "app/core/presets.h"
#include "probe/av_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace tarnwick::app {
namespace {

// The probe's duration in whole seconds; an unknown (negative) duration counts as 0.
int32_t DurationSeconds(int64_t durationUs) {
    // Example: 90,500,000 µs gives 90 s. A duration too long for int32 seconds is clamped to the
    // int32 maximum.
    if (durationUs <= 0) return 0;
    return static_cast<int32_t>(
        std::min<int64_t>(durationUs / 1000000, std::numeric_limits<int32_t>::max()));
}

// The probe's text ends its lines with "\r\n"; the log takes one line at a time.
void LogText(const std::string& text, const std::function<void(const std::string&)>& log) {
    size_t start = 0;
    while (start < text.size()) {
        // "a\r\nb\r\n" logs "a" then "b". A final "\n" adds no empty line, because start then
        // equals the size. Empty text logs nothing.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        log(line);
        start = end + 1;
    }
}

TProbedFile OpenFailed(std::string reason) {
    TProbedFile probed;
    probed.Kind = TProbedFile::TKind::OpenFailed;
    probed.Error = std::move(reason);
    return probed;
}

} // namespace

bool IsAddableFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

TProbedFile ProbeFileForAdding(component::TKivAVConverter& converter, const std::string& path) {
    // A default TProbedFile has Kind NotAFile, so such a path is skipped without a word.
    if (!IsAddableFile(path)) return {};
    try {
        // Clearing first leaves the job added next as the converter's only job.
        converter.ClearJobs();
        component::TInputOptions input;
        component::ClearInputOptions(input);
        input.FileName = path;
        const int job = converter.AddJob(path, &input);
        // A negative index means the add failed, and the converter's LastError becomes the reason.
        if (job < 0) return OpenFailed(converter.LastError);
        probe::TAVProbe& probe = converter.JobProbe(job);
        probe::TAVFormatInfo format;
        probe.GetFormatInfo(format);
        TProbedFile probed;
        probed.Kind = TProbedFile::TKind::Opened;
        probed.InfoText = probe.InfoText();
        probed.DurationSec = DurationSeconds(format.Duration);
        probed.FileSize = probe.FileSize();
        // The probe reference belongs to the job, so every value needed is copied out before the
        // job is removed.
        converter.RemoveJob(job);
        converter.ClearJobs();
        return probed;
    } catch (const std::exception& error) {
        // Jobs are cleared on failure too, so no half-added job is left for the next path.
        converter.ClearJobs();
        return OpenFailed(error.what());
    }
}

TAddBatch::TAddBatch(component::TKivAVConverter& converter, std::vector<std::string> paths,
                     int presetIndex, const platform::IniStore& settings,
                     const platform::IniStore& presets, TMessageBox& messages, TAddSink sink)
    : paths_(std::move(paths)), settings_(settings), messages_(messages), sink_(std::move(sink)) {
    converter.ClearJobs();
    suffix_ = AddTimeSuffix(ReadPresetFileExt(presets, presetIndex));
    wantsProbe_.reserve(paths_.size());
    // A snapshot taken when the batch is made; paths listed at this point need no probe.
    for (const std::string& path : paths_)
        wantsProbe_.push_back(!sink_.IsListed(path));
}

void TAddBatch::Take(size_t k, const TProbedFile& probed) {
    // Every path is counted, so SkippedCount (taken minus added) covers all three kinds of skip.
    ++taken_;
    const std::string& path = paths_.at(k);
    using TKind = TProbedFile::TKind;
    // IsListed is checked again here, so a path repeated within the same selection is added only
    // once.
    if (probed.Kind == TKind::NotAFile || probed.Kind == TKind::NotProbed || sink_.IsListed(path))
        return;
    // The destination is named before the open failure is checked, so a file that failed to open
    // still goes through BuildOutputFileName.
    const std::string destination = BuildOutputFileName(path, suffix_, settings_, messages_);
    if (probed.Kind == TKind::OpenFailed) {
        sink_.Log("");
        sink_.Log("***File open error: " + probed.Error);
        sink_.Log("");
        return;
    }
    TlvFilesRecord record;
    // BatchIndex is the path's position in the selection.
    record.BatchIndex = static_cast<int32_t>(k);
    record.SourceFile = path;
    record.DestFile = destination;
    record.DurationSec = probed.DurationSec;
    sink_.Log("");
    LogText(probed.InfoText, sink_.Log);
    sink_.Log(std::to_string(record.DurationSec));
    sink_.Log(std::to_string(probed.FileSize));
    ++added_;
    sink_.Added(record);
}

std::string AddSummaryText(size_t added, size_t skipped, bool stopped) {
    std::string text = stopped ? "Adding stopped: " : "";
    // Example: (1, 0, true) gives "Adding stopped: 1 file added, 0 skipped". Only "file" changes
    // with the count.
    text += std::to_string(added) + (added == 1 ? " file added, " : " files added, ");
    text += std::to_string(skipped) + " skipped";
    return text;
}

} // namespace tarnwick::app
