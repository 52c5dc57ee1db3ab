/*
 * Implements the Conversion helper that the engine tests drive. The constructor prepares a job and
 * records every log line with its level. Input and Output apply any option text before opening
 * their file, so the text affects that open. Run reports success as no exception raised, and the
 * counters search the recorded lines.
 */
#include "engine/conversion_runner.h"

#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick::test {

Conversion::Conversion() {
    job.Prepare();
    job.LogHandler = [this](engine::TCustomFFmpeg&, int level, const std::string& text) {
        logs.emplace_back(level, text);
    };
}

void Conversion::Input(const std::string& path, const std::string& options) {
    if (!options.empty()) job.ApplyOptionText(options);
    // A failed ASSERT here returns from this helper only, not from the calling test.
    ASSERT_TRUE(job.OpenInputFile(path)) << job.LastErrorText;
}

void Conversion::Output(const std::string& path, const std::string& options) {
    if (!options.empty()) job.ApplyOptionText(options);
    ASSERT_TRUE(job.OpenOutputFile(path)) << job.LastErrorText;
}

bool Conversion::Run() {
    job.Run(false, platform::tpNormal);
    // Success is judged only by the job's ExceptionRaised flag after the run returns.
    return !job.ExceptionRaised;
}

int Conversion::Count(const std::string& text) const {
    return static_cast<int>(std::count_if(logs.begin(), logs.end(),
                                          [&](const auto& line) { return line.second == text; }));
}

int Conversion::CountStartingWith(const std::string& prefix) const {
    return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const auto& line) {
        // rfind(prefix, 0) == 0 matches lines that start with prefix, without searching the rest
        // of the line.
        return line.second.rfind(prefix, 0) == 0;
    }));
}

} // namespace tarnwick::test
