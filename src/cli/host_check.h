#pragma once
// Before a batch is spread over machines: what this machine needs for it (GNU parallel, and ssh
// and rsync when files go to another machine), and on every machine the program of this very
// version, reached the way the batch reaches it. All machines are asked at once.

#include "cli/host_list.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace tarnwick::cli {

// The problems found, one sentence each, such as "cannot reach bob@box: ssh: connect to host
// box port 22: Connection refused"; none when the batch can start (or `interrupted` was set,
// from a signal handler, which ends the checks at once).
std::vector<std::string> CheckHosts(const std::vector<HostLogin>& hosts,
                                    const std::string& remoteCli,
                                    const std::vector<std::string>& environment,
                                    std::chrono::seconds limit,
                                    const std::atomic<bool>& interrupted);

} // namespace tarnwick::cli
