/*
 * Builds the argument lists and the environment that the command line hands to GNU parallel to
 * spread a batch, and the shell command each job runs. RemoteCommand's text becomes the last
 * argument of BatchArguments, and its first output line is the JobHostMarker line that the batch's
 * tagged output later names the machine by. VersionCheckArguments is the per-machine check made
 * before a batch, and CleanupArguments removes a job folder afterwards. ParallelEnvironment
 * prepares the environment parallel starts in, and SshProgram reads back which ssh program it
 * names.
 */
#include "cli/parallel_command.h"

#include "cli/remote_events.h"

namespace tarnwick::cli {
namespace {

// Used only when the environment has no PARALLEL_SSH of its own; GNU parallel runs this text as
// its ssh command.
constexpr std::string_view DefaultSsh = "ssh -o BatchMode=yes -o ConnectTimeout=20 "
                                        "-o ServerAliveInterval=15 -o ServerAliveCountMax=4";

// GNU parallel without its notice about citing it.
std::vector<std::string> Parallel() { return {"parallel", "--will-cite"}; }

} // namespace

std::optional<std::string_view> EnvironmentValue(const std::vector<std::string>& environment,
                                                 std::string_view name) {
    // The first matching entry wins, and the name must be followed directly by '=': looking up
    // PATH skips "PATHX=...", and an entry "PATH=" gives an empty value rather than nothing.
    for (const std::string& entry : environment)
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    return std::nullopt;
}

std::string ShellQuoted(std::string_view text) {
    // Text that is not empty and holds only these characters goes out bare; anything else, the
    // empty text included, is wrapped in single quotes.
    if (!text.empty() &&
        text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"
                               "WXYZ0123456789_./:,=@%+-") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes the quoting, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The pieces are joined in order: removal of the old output, the host line that ParseJobLine
// reads, then the conversion, with its options after the fixed ones and before the file name. {3/}
// and {1/} are GNU parallel's replacement strings for the base names of the third and first list
// entries.
std::string RemoteCommand(const CliRequest& request, int presetIndex) {
    // A try that a lost machine left unfinished in the same folder (a home shared between
    // machines) must not pass for this one's output.
    std::string command = "rm -f -- {3/}; echo " + std::string(JobHostMarker) +
                          " \"$PARALLEL_SSHLOGIN\"; " + ShellQuoted(request.remoteCli) +
                          " --json --settings " + std::string(RemoteSettingsPath) + " -p " +
                          std::to_string(presetIndex) + " -o .";
    if (!request.startText.empty()) command += " --start " + ShellQuoted(request.startText);
    if (!request.lengthText.empty()) command += " --length " + ShellQuoted(request.lengthText);
    // Crop values are plain integers, so they need no quoting: top 10, bottom 0, left 4 and right
    // 4 give " --crop 10,0,4,4".
    if (request.crop) {
        const auto& [top, bottom, left, right] = *request.crop;
        command += " --crop " + std::to_string(top) + "," + std::to_string(bottom) + "," +
                   std::to_string(left) + "," + std::to_string(right);
    }
    if (!request.fit.empty()) command += " --fit " + ShellQuoted(request.fit);
    // Each level of verbosity is one -v, so a verbosity of 2 adds " -v -v".
    for (int i = 0; i < request.verbose; ++i)
        command += " -v";
    // GNU parallel quotes the name it puts in place of {1/}.
    return command + " -- {1/}";
}

std::vector<std::string> BatchArguments(const std::vector<HostLogin>& hosts, int defaultSlots,
                                        const std::array<std::string, 4>& lists,
                                        const std::string& command) {
    std::vector<std::string> args = Parallel();
    // -0 makes the lists NUL-separated, and --link pairs their entries line by line, so job N
    // takes the Nth entry of each list rather than every combination.
    args.insert(args.end(), {"-0", "--link"});
    for (const std::string& list : lists)
        args.insert(args.end(), {"-a", list});
    // --line-buffer lets each line through as soon as it is printed instead of at the job's end,
    // which is what lets progress be shown while jobs run; the command has to stay the last
    // argument.
    args.insert(args.end(), {"-S",          SshLoginList(hosts, defaultSlots),
                             "-j",          "100%",
                             "--retries",   std::to_string(hosts.size()),
                             "--wd",        "{4}",
                             "--tf",        "{1}",
                             "--tf",        "{2}",
                             "--return",    "{3}",
                             "--cleanup",   "--line-buffer",
                             "--tagstring", std::string(JobTag),
                             "--joblog",    "-",
                             command});
    return args;
}

std::vector<std::string> VersionCheckArguments(const HostLogin& host,
                                               const std::string& remoteCli) {
    // Because of &&, the rsync check runs only when the version check succeeds.
    std::string command = ShellQuoted(remoteCli) + " --version";
    // Files reach another machine and come back through rsync.
    if (!host.Local()) command += " && rsync --version";
    std::vector<std::string> args = Parallel();
    // -N0 runs the command without arguments, and ":::" "1" gives it exactly one input, so it runs
    // once; --halt now,fail=1 stops parallel at that failure.
    args.insert(args.end(), {"-N0", "--halt", "now,fail=1", "-S", SshLoginList({host}, 1), command,
                             ":::", "1"});
    return args;
}

std::vector<std::string> CleanupArguments(const std::vector<HostLogin>& hosts,
                                          const std::string& folder) {
    std::vector<std::string> args = Parallel();
    // --nonall runs the command once on each listed login, with no input.
    args.insert(args.end(), {"--nonall", "-S", SshLoginList(hosts, 1),
                             // GNU parallel's own folders go too when nothing else is in them.
                             "rm -rf " + ShellQuoted(folder) +
                                 "; rmdir --ignore-fail-on-non-empty .parallel/tmp .parallel"});
    return args;
}

std::vector<std::string> ParallelEnvironment(const std::vector<std::string>& environment,
                                             const std::string& programFolder) {
    std::vector<std::string> result;
    // PATH and RSYNC_OLD_ARGS are dropped here and added back once below, so no second entry of
    // either is left for a lookup that takes the first one.
    for (const std::string& entry : environment)
        if (!entry.starts_with("PATH=") && !entry.starts_with("RSYNC_OLD_ARGS="))
            result.push_back(entry);
    // With programFolder "/opt/t/bin" and PATH "/usr/bin", this gives "PATH=/opt/t/bin:/usr/bin";
    // a missing PATH falls back to "/usr/bin:/bin".
    result.push_back("PATH=" + programFolder + ":" +
                     std::string(EnvironmentValue(environment, "PATH").value_or("/usr/bin:/bin")));
    result.emplace_back("RSYNC_OLD_ARGS=1");
    // A PARALLEL_SSH that is present, even with an empty value, is kept as the user set it.
    if (!EnvironmentValue(environment, "PARALLEL_SSH"))
        result.push_back("PARALLEL_SSH=" + std::string(DefaultSsh));
    return result;
}

// Only the first word counts: "  /usr/bin/ssh -p 22" gives "/usr/bin/ssh", while a value of only
// blanks, or no value at all, gives "ssh".
std::string SshProgram(const std::vector<std::string>& environment) {
    const std::string_view command = EnvironmentValue(environment, "PARALLEL_SSH").value_or("ssh");
    const size_t start = command.find_first_not_of(' ');
    if (start == std::string_view::npos) return "ssh";
    // When no blank follows the word, find returns npos and substr takes the rest of the text.
    return std::string(command.substr(start, command.find(' ', start) - start));
}

} // namespace tarnwick::cli
