// What spreading a batch over machines gains: N clips converted by the build's tarnwick-cli
// here (one at a time and two at a time), then with --hosts on one SSH server, then on two
// (each server on this machine, so two "machines" share its cores, and every file crosses SSH
// twice). Run as root (or as a user who
// may start sshd); the servers listen on 127.0.0.1 only and are stopped at the end.
//
// hosts_bench [clips] [seconds] [preset]: the number of clips (default 8), their length (default
// 10 s, 640x480 25 fps with sound) and the preset (default 0).
#include "cli/process_runner.h"
#include "cli/ssh_server.h"
#include "fixtures/fixture_writer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tarnwick;

namespace {

double Run(const std::string& cli, std::vector<std::string> args, const std::string& out,
           const std::map<std::string, std::string>& environment) {
    fs::remove_all(out);
    args.insert(args.end(), {"-o", out, "-q"});
    const auto start = std::chrono::steady_clock::now();
    const test::ProcessResult result =
        test::RunProcess(cli, args, environment, std::chrono::seconds(3600));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Raised, not exited: the servers of the caller must stop on the way out.
    if (result.exitCode != 0)
        throw std::runtime_error("failed (" + std::to_string(result.exitCode) + "): " + result.err);
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int clips = argc > 1 ? std::atoi(argv[1]) : 8;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::string preset = argc > 3 ? argv[3] : "0";
    if (const std::string missing = test::MissingSshTools(); !missing.empty()) {
        std::fprintf(stderr, "needs%s\n", missing.c_str());
        return 1;
    }
    const std::string cli =
        (fs::canonical("/proc/self/exe").parent_path() / "tarnwick-cli").string();
    std::string pattern = (fs::temp_directory_path() / "tarnwick-hosts-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;

    std::vector<std::string> files;
    fixtures::ClipSpec spec = fixtures::SimpleClip(seconds * 25, true);
    spec.video->width = 640;
    spec.video->height = 480;
    spec.audio->durationSeconds = seconds;
    for (int i = 0; i < clips; ++i) {
        files.push_back((folder / ("clip" + std::to_string(i) + ".avi")).string());
        fixtures::WriteClip(files.back(), spec);
    }
    double here = 0, hereTwo = 0, one = 0, two = 0;
    try {
        test::SshClient client((folder / "client").string());
        test::SshServer first((folder / "first").string(), client.PublicKey());
        test::SshServer second((folder / "second").string(), client.PublicKey());
        if (!first.Problem().empty() || !second.Problem().empty()) {
            throw std::runtime_error("cannot start sshd: " + first.Problem() + second.Problem());
        }
        client.Trust(first.KnownHostsLine());
        client.Trust(second.KnownHostsLine());
        const std::map<std::string, std::string> environment{
            {"HOME", (folder / "home").string()},
            {"XDG_CONFIG_HOME", (folder / "config").string()},
            {"PARALLEL_SSH", client.SshCommand()}};
        std::vector<std::string> args = files;
        args.insert(args.end(), {"-p", preset});
        const std::string out = (folder / "out").string();
        here = Run(cli, args, out, environment);
        std::vector<std::string> twoAtOnce = args;
        twoAtOnce.insert(twoAtOnce.end(), {"-j", "2"});
        hereTwo = Run(cli, twoAtOnce, out, environment);
        std::vector<std::string> remote = args;
        remote.insert(remote.end(), {"--remote-cli", cli, "--hosts"});
        std::vector<std::string> onOne = remote, onTwo = remote;
        onOne.push_back(first.Login());
        onTwo.push_back(first.Login() + "," + second.Login());
        one = Run(cli, onOne, out, environment);
        two = Run(cli, onTwo, out, environment);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
    std::printf("%d clips of %d s, 640x480, preset %s\n", clips, seconds, preset.c_str());
    std::printf("| | wall s | against one machine |\n|---|---:|---:|\n");
    std::printf("| here, no --hosts | %.1f | |\n", here);
    std::printf("| here, no --hosts, -j 2 | %.1f | |\n", hereTwo);
    std::printf("| --hosts one server | %.1f | |\n", one);
    std::printf("| --hosts two servers | %.1f | %+.1f%% |\n", two, (two / one - 1) * 100);
    fs::remove_all(folder);
    return 0;
}
