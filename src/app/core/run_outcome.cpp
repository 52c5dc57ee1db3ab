/*
 * Recognizes disk-full failures by the engine's message text and builds the warning and end-of-run
 * notification texts.
 */
#include "app/core/run_outcome.h"

namespace tarnwick::app {
namespace {

// The engine's texts for ENOSPC and EDQUOT.
constexpr std::string_view DiskFull = "No space left on device";
constexpr std::string_view QuotaFull = "Disk quota exceeded";

std::string Files(int count) { return std::to_string(count) + (count == 1 ? " file" : " files"); }

} // namespace

bool IsDiskFullFailure(const std::string& message) {
    return message.find(DiskFull) != std::string::npos ||
           message.find(QuotaFull) != std::string::npos;
}

std::string DiskFullText(const std::string& output, const std::string& message) {
    // Uses the quota text only when the message contains it; otherwise it reports disk full.
    const std::string_view reason =
        message.find(QuotaFull) != std::string::npos ? QuotaFull : DiskFull;
    return output + ": " + std::string(reason) +
           ".\nThe conversion stopped; the files after this one were not converted.";
}

// E.g. 1 converted and 2 failed gives "1 file converted, 2 failed."; with no failures the second
// part is left out.
TRunEndNotice RunEndNotice(int converted, int failed) {
    TRunEndNotice notice;
    notice.Summary = "Conversion finished";
    notice.Body = Files(converted) + " converted";
    if (failed > 0) notice.Body += ", " + std::to_string(failed) + " failed";
    notice.Body += ".";
    return notice;
}

} // namespace tarnwick::app
