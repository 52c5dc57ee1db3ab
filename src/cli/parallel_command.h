#pragma once
// How the command line asks GNU parallel to spread a batch over machines: its arguments, its
// environment and the command each job runs there. Each job of the batch is one file; parallel
// reads four NUL-separated lists, one entry per job: the source, the run's settings file and
// the output to return (each written ".../X/./NAME", so that on the other machine it is NAME in
// the job's folder), and the job's folder. This machine (":") runs its jobs in that folder too,
// with nothing transferred, so the folder holds the same names here.

#include "cli/cli_request.h"
#include "cli/host_list.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// Where the run's settings file is, within a job's folder.
inline constexpr std::string_view RemoteSettingsPath = ".tarnwick/tarnwick.ini";

// The text as one word of a shell's command line (POSIX shells, fish and csh alike).
std::string ShellQuoted(std::string_view text);

// The command a job runs: it removes what an earlier try may have left under the output's name,
// names the machine it runs on (JobHostMarker), then converts the file it was sent with the
// run's settings, the preset and the request's trim, crop, fit and verbosity, into its folder,
// reporting JSON events.
std::string RemoteCommand(const CliRequest& request, int presetIndex);

// GNU parallel's arguments for the batch: the four lists, `defaultSlots` files at once on a
// machine whose login does not say, every file tried on each machine once at most, returned
// and cleaned up after, and lines tagged with JobTag and the job log on stdout.
std::vector<std::string> BatchArguments(const std::vector<HostLogin>& hosts, int defaultSlots,
                                        const std::array<std::string, 4>& lists,
                                        const std::string& command);

// GNU parallel's arguments for asking one machine for the version of its program (and, on
// another machine, whether rsync is there to take files): the check before a batch.
std::vector<std::string> VersionCheckArguments(const HostLogin& host, const std::string& remoteCli);

// GNU parallel's arguments for removing `folder` (relative to the login's home, below
// .parallel/tmp) on each machine: what an interrupted or failed job left there.
std::vector<std::string> CleanupArguments(const std::vector<HostLogin>& hosts,
                                          const std::string& folder);

// The environment GNU parallel runs in: `environment` with this program's folder first on PATH
// (so this machine runs this very program), rsync's old argument rules (GNU parallel quotes
// the names of returned files as older rsync wants them) and, unless the user chose an ssh
// command in PARALLEL_SSH, ssh that never asks a question and notices a machine that went away.
std::vector<std::string> ParallelEnvironment(const std::vector<std::string>& environment,
                                             const std::string& programFolder);

// The value of NAME in `environment` ("NAME=value" each); nothing when it is not there.
std::optional<std::string_view> EnvironmentValue(const std::vector<std::string>& environment,
                                                 std::string_view name);

// The ssh program PARALLEL_SSH names in `environment` ("NAME=value" each), else "ssh".
std::string SshProgram(const std::vector<std::string>& environment);

} // namespace tarnwick::cli
