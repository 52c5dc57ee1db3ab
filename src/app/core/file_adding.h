#pragma once
// Adding files to the task list. Every path of a selection is probed through a job of a
// converter component, which is removed again at once; what opened becomes a row. The probe
// of one path (ProbeFileForAdding) may run on any thread that owns its component; the
// decisions of the add loop (TAddBatch) run on the window thread, path by path in the
// selection's order, so "&Add", a drop, the program's arguments and a second launch all give
// the same rows for the same paths.

#include "app/core/message_box.h"
#include "app/core/task_row.h"
#include "component/av_converter.h"
#include "platform/ini_store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick::app {

// What the probe of one path found.
struct TProbedFile {
    enum class TKind {
        NotAFile,   // a folder, a vanished path, a pipe or a device: skipped without a word
        NotProbed,  // already listed when the add began: not worth a probe
        OpenFailed, // the engine could not open it: Error says why
        Opened
    };
    TKind Kind = TKind::NotAFile;
    std::string Error;
    std::string InfoText; // the job probe's information text
    int32_t DurationSec = 0;
    int64_t FileSize = 0;
};

// Where the add loop reports. Each function is called on the window thread.
struct TAddSink {
    // Whether a row's caption is exactly the path (case-sensitive).
    std::function<bool(const std::string& path)> IsListed;
    // One line for the log memo.
    std::function<void(const std::string& line)> Log;
    // A probed file: append its row (checked) with this record.
    std::function<void(const TlvFilesRecord& record)> Added;
};

// Only a regular file (or a link to one) is probed: a pipe or a device would never end the
// probe's read.
bool IsAddableFile(const std::string& path);

// Probes the path through a job of the converter (whose libraries are loaded), removes the
// job again and clears the converter's jobs. Call it on the thread that owns the converter;
// it raises nothing.
TProbedFile ProbeFileForAdding(component::TKivAVConverter& converter, const std::string& path);

// The decisions of the add loop over one selection. Made on the window thread, which then
// hands it the probe of every path in the selection's order (Take). For path k: skipped when
// it is not an addable file or already listed; else its destination is named (with "_ipod."
// and the preset's extension), and either "", "***File open error: " and the reason, "" are
// logged, or "", the information text, the duration in whole seconds and the size in bytes
// are logged and the row is added with BatchIndex k.
class TAddBatch {
public:
    // Clears the converter's jobs and reads the extension of the preset.
    TAddBatch(component::TKivAVConverter& converter, std::vector<std::string> paths,
              int presetIndex, const platform::IniStore& settings,
              const platform::IniStore& presets, TMessageBox& messages, TAddSink sink);

    const std::vector<std::string>& Paths() const { return paths_; }
    // Whether path k needs a probe: false for a path listed when the batch was made.
    bool WantsProbe(size_t k) const { return wantsProbe_[k]; }
    // Decides path k (in order: 0, 1, 2, ...) on what its probe found. Raises what the
    // settings or the message box raise; rows added before stay.
    void Take(size_t k, const TProbedFile& probed);

    size_t Taken() const { return taken_; }
    size_t AddedCount() const { return added_; }
    // Paths taken but not added: not files, already listed, or not opened.
    size_t SkippedCount() const { return taken_ - added_; }

private:
    std::vector<std::string> paths_;
    std::vector<bool> wantsProbe_;
    std::string suffix_;
    platform::IniStore settings_;
    TMessageBox& messages_;
    TAddSink sink_;
    size_t taken_ = 0;
    size_t added_ = 0;
};

// The summary at the end of an add: "3 files added, 1 skipped", with "Adding stopped: "
// in front when the user cancelled it or an error ended it.
std::string AddSummaryText(size_t added, size_t skipped, bool stopped);

} // namespace tarnwick::app
