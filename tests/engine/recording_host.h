#pragma once
// A stand-in for the run that stage objects tested on their own report to: it keeps their log
// lines and is never stopped.

#include "engine/run_host.h"

#include <string>
#include <utility>
#include <vector>

namespace tarnwick::test {

class RecordingHost final : public engine::TRunHost {
public:
    void Log(int level, const std::string& text) override { logs.emplace_back(level, text); }
    bool StopPending() const override { return false; }
    std::vector<std::pair<int, std::string>> logs;
};

} // namespace tarnwick::test
