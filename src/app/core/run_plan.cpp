/*
 * Turns the checked task rows into a queue of converter jobs. PlanRun picks the checked rows and
 * gives each a destination name. QueueRun then takes each planned row in order: it probes the
 * source for its bit rate, picture size and interlacing, builds the input and output records from
 * that and the settings, and adds the job to the converter. The probe is opened for each source
 * and closed before the next one.
 */
#include "app/core/run_plan.h"

#include "app/core/output_name.h"
#include "app/core/presets.h"
#include "app/core/row_records.h"
#include "app/core/settings_keys.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace tarnwick::app {
namespace {

// Opens the source in the probe and decodes its first picture. The facts hold the picture's
// size only when this source gave one: the probe's last picture may still be an earlier
// file's.
TSourceFacts ProbeSource(probe::TAVProbe& probe, const std::string& fileName,
                         const TRunSetup& setup) {
    TSourceFacts facts;
    // A source the probe cannot open keeps default facts; its records are still built from the
    // settings alone.
    if (!probe.Open(fileName, "")) return facts;
    if (probe.VideoStreamCount() > 0) {
        const int stream = probe.FirstVideoStream();
        probe::TAVVideoStreamInfo info;
        probe.GetVideoStreamInfo(stream, info);
        // A negative bit rate is stored as 0.
        facts.VideoBitRate = std::max(info.BitRate, 0);
        try {
            probe.Seek(stream, 0);
            const platform::Bitmap24& picture = probe.DecodeFrame(stream);
            facts.Width = picture.Width();
            facts.Height = picture.Height();
        } catch (const std::exception& error) {
            // No picture to fit; the job itself reports why the video cannot be decoded.
            if (setup.Log) setup.Log(error.what());
        }
        // Known from the stream, or from the picture just decoded.
        const probe::TScanType scan = probe.ScanType(stream);
        facts.Interlaced = scan == probe::stTopFieldFirst || scan == probe::stBottomFieldFirst;
    }
    // Called only after a successful open, before the info text is logged.
    if (setup.ProbeOpened) setup.ProbeOpened(probe);
    if (setup.Log) setup.Log(probe.InfoText());
    return facts;
}

} // namespace

std::vector<TPlannedJob> PlanRun(const std::vector<TTaskRow>& rows, int presetIndex,
                                 const TRunSetup& setup) {
    const auto checked =
        std::count_if(rows.begin(), rows.end(), [](const TTaskRow& row) { return row.Checked; });
    // With nothing checked, the user is warned and no job is planned.
    if (checked == 0) {
        setup.Messages.ShowMessage(
            WarningCaption, "Please select a file by clicking the check box!", TMessageIcon::None);
        return {};
    }
    std::vector<TPlannedJob> jobs;
    jobs.reserve(static_cast<size_t>(checked));
    const std::string suffix = RunSuffix(ReadPresetFileExt(setup.Presets, presetIndex));
    // Destinations chosen so far are handed to the name builder, so it sees the names already
    // taken by earlier rows of this run.
    std::set<std::string> destinations;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].Checked) continue;
        const std::string destination = BuildOutputFileName(
            rows[r].Record.SourceFile, suffix, setup.Settings, setup.Messages, &destinations);
        destinations.insert(destination);
        // The job keeps the row's position in rows, not its position among the checked rows.
        jobs.push_back({static_cast<int32_t>(r), destination});
    }
    return jobs;
}

std::vector<int32_t> QueueRun(component::TKivAVConverter& converter, probe::TAVProbe& probe,
                              const std::vector<TTaskRow>& rows, int presetIndex,
                              const TRunSetup& setup) {
    converter.SetLogLevel(component::llInfo);
    if (const auto priority = ConvertPriorityFromSetting(ReadPriority(setup.Settings)))
        converter.SetThreadPriority(*priority);
    const std::vector<TPlannedJob> planned = PlanRun(rows, presetIndex, setup);
    if (planned.empty()) return {};

    std::vector<int32_t> runRows;
    runRows.reserve(planned.size());
    // Jobs from any earlier run are cleared before this run's jobs are added.
    converter.ClearJobs();
    for (const TPlannedJob& plan : planned) {
        const TlvFilesRecord& row = rows[static_cast<size_t>(plan.Row)].Record;
        runRows.push_back(plan.Row);

        const TSourceFacts source = ProbeSource(probe, row.SourceFile, setup);
        TRowRecords records =
            MakeRowRecords(row, presetIndex, plan.Destination, probe.ForcedFormat(), source,
                           setup.Settings, setup.Presets);

        const int job = converter.AddJob(records.Input.FileName, &records.Input);
        // A refused job stops the whole queue: the probe is closed first so it is not left open,
        // and the converter's error text is thrown.
        if (job < 0) {
            probe.Close();
            throw std::runtime_error(converter.LastError);
        }
        // A refused output is only reported; the job stays queued.
        if (!converter.SetJobOutput(job, plan.Destination, &records.Output) && setup.OutputRefused)
            setup.OutputRefused(job, converter.LastError);
        probe.Close();
        if (setup.Log) setup.Log(converter.LastError);
    }
    // Row positions come back in the same order as the converter's jobs.
    return runRows;
}

} // namespace tarnwick::app
