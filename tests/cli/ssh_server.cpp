#include "cli/ssh_server.h"

#include "cli/process_runner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// An absolute path: MissingSshTools checks it and StartAt runs it directly, without a PATH search.
constexpr const char* Sshd = "/usr/sbin/sshd";
// sshd as root confines each session's unprivileged half to this empty folder, which the
// system's own ssh service makes when it starts; a test that makes it removes it again.
constexpr const char* PrivilegeFolder = "/run/sshd";

std::string UserName() {
    const passwd* user = getpwuid(geteuid());
    // Without a passwd entry the name "root" is used.
    return user ? user->pw_name : "root";
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // With PATH unset, /usr/bin and /bin are searched.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A port of 127.0.0.1 that nothing listens on now.
int FreePort() {
    // Binding to port 0 lets the kernel choose the port; the socket is closed again, so the port
    // is free but not held, and 0 is returned on any failure.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// A completed connection shows that something listens on the port.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The parent of every process, from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream stat(ReadWhole(entry.path().string() + "/stat"));
        std::string text = stat.str();
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const size_t close = text.rfind(')');
        // A process that ended after the listing has no stat to read; its empty text has no ')'
        // and is skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    return parents;
}

// The process and all its descendants.
std::set<pid_t> Tree(pid_t root) {
    const std::map<pid_t, pid_t> parents = Parents();
    std::set<pid_t> tree{root};
    // Passes repeat until one adds no pid, because a child may be listed before its parent joins
    // the set.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            if (tree.contains(parent) && tree.insert(pid).second) grew = true;
    }
    return tree;
}

} // namespace

std::string MissingSshTools() {
    std::string missing;
    // Each missing name starts with a blank, so the caller's "needs" reads as a list.
    if (access(Sshd, X_OK) != 0) missing += std::string(" ") + Sshd;
    for (const char* tool : {"ssh-keygen", "ssh", "parallel", "rsync"})
        if (!OnPath(tool)) missing += std::string(" ") + tool;
    return missing;
}

SshClient::SshClient(const std::string& folder) : folder_(folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const std::string key = folder + "/id_ed25519";
    // The key has no passphrase, so BatchMode never has to ask for one.
    const ProcessResult made =
        RunProcess("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}, {},
                   std::chrono::seconds(60));
    if (made.exitCode != 0) throw std::runtime_error("ssh-keygen: " + made.err);
    publicKey_ = key + ".pub";
    config_ = folder + "/ssh_config";
    std::ofstream config(config_);
    // Host keys are checked strictly against this folder's known_hosts only; keep-alives every 5
    // s, failing after 2 misses, notice a killed server within about 10 s.
    config << "Host *\n"
           << "  IdentityFile " << key << "\n"
           << "  IdentitiesOnly yes\n"
           << "  UserKnownHostsFile " << folder << "/known_hosts\n"
           << "  GlobalKnownHostsFile /dev/null\n"
           << "  StrictHostKeyChecking yes\n"
           << "  BatchMode yes\n"
           << "  LogLevel ERROR\n"
           << "  ConnectTimeout 10\n"
           << "  ServerAliveInterval 5\n"
           << "  ServerAliveCountMax 2\n";
}

void SshClient::Trust(const std::string& knownHostsLine) {
    // Appends one line, so several servers can be trusted at once.
    std::ofstream(folder_ + "/known_hosts", std::ios::app) << knownHostsLine << "\n";
}

std::string SshClient::Run(const std::string& login, const std::string& command) const {
    const size_t colon = login.rfind(':');
    const ProcessResult result =
        RunProcess("/usr/bin/ssh",
                   {"-F", config_, "-p", login.substr(colon + 1), login.substr(0, colon), command},
                   {}, std::chrono::seconds(60));
    // Only stdout is returned; stderr and the exit code are dropped.
    return result.out;
}

SshServer::SshServer(const std::string& folder, const std::string& clientPublicKey,
                     const std::map<std::string, std::string>& environment)
    : folder_(folder) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    const ProcessResult key = RunProcess(
        "/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", folder + "/host_key"}, {},
        std::chrono::seconds(60));
    // The failure is kept in problem_ rather than thrown, so the test can skip.
    if (key.exitCode != 0) {
        problem_ = "ssh-keygen: " + key.err;
        return;
    }
    // The client's public key is the only authorized key.
    fs::copy_file(clientPublicKey, folder + "/authorized_keys");
    std::ofstream config(folder + "/sshd_config");
    config << "ListenAddress 127.0.0.1\n"
           << "HostKey " << folder << "/host_key\n"
           << "PidFile " << folder << "/sshd.pid\n"
           << "AuthorizedKeysFile " << folder
           << "/authorized_keys\n"
           // The keys live in the test's temporary folder, not in a home.
           << "StrictModes no\n"
           << "UsePAM no\n"
           << "PubkeyAuthentication yes\n"
           << "PasswordAuthentication no\n"
           << "KbdInteractiveAuthentication no\n"
           << "PermitRootLogin prohibit-password\n"
           << "AllowUsers " << UserName()
           << "\n"
           // GNU parallel opens several connections per file.
           << "MaxStartups 100\n"
           << "MaxSessions 100\n";
    // A login shell of bash would read the user's start-up files, which may do anything (and
    // take locks that a session killed half-way through would leave behind); at SHLVL 1 it
    // takes itself for a nested shell and skips them.
    config << "SetEnv SHLVL=1";
    // Every given variable goes on the same SetEnv line after SHLVL, separated by blanks.
    for (const auto& [name, value] : environment)
        config << " " << name << "=" << value;
    config << "\n";
    config.close();
    // Only as root and only if it is missing; madePrivilegeFolder_ makes the destructor remove
    // just a folder made here.
    if (geteuid() == 0 && !fs::exists(PrivilegeFolder)) {
        madePrivilegeFolder_ = mkdir(PrivilegeFolder, 0755) == 0;
        if (!madePrivilegeFolder_) {
            problem_ = std::string("cannot make ") + PrivilegeFolder;
            return;
        }
    }
    // A port found free may be taken before sshd binds it: a few tries.
    for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt)
        if (!StartAt(FreePort())) pid_ = -1;
    // The message of the last failed StartAt stays; the general one is used only when none was
    // set.
    if (pid_ < 0 && problem_.empty()) problem_ = "sshd did not start";
}

bool SshServer::StartAt(int port) {
    if (port <= 0) return false;
    const std::string log = folder_ + "/sshd.log";
    const std::string portText = std::to_string(port);
    const std::string config = folder_ + "/sshd_config";
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // -D keeps sshd in the foreground, so pid is sshd's own, and -e sends its log to stderr,
        // which goes into sshd.log.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execl(Sshd, Sshd, "-D", "-e", "-f", config.c_str(), "-p", portText.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    pid_ = pid;
    port_ = port;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 50 ms until the port accepts, sshd exits (its log becomes the problem), or 20 s
    // pass.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Accepts(port)) return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            problem_ = "sshd ended: " + ReadWhole(log);
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill();
    problem_ = "sshd did not listen within 20 s: " + ReadWhole(log);
    return false;
}

SshServer::~SshServer() {
    Kill();
    if (madePrivilegeFolder_) rmdir(PrivilegeFolder);
}

// Read back by SshClient::Run, which splits it at the last colon.
std::string SshServer::Login() const { return UserName() + "@127.0.0.1:" + std::to_string(port_); }

std::string SshServer::KnownHostsLine() const {
    // The public key file holds type, key and comment; the comment is dropped, and a non-default
    // port needs the bracketed [host]:port form in known_hosts.
    std::istringstream key(ReadWhole(folder_ + "/host_key.pub"));
    std::string type, body;
    key >> type >> body;
    return "[127.0.0.1]:" + std::to_string(port_) + " " + type + " " + body;
}

void SshServer::Kill() {
    if (pid_ <= 0) return;
    // Held first, so that none of them starts another process while the rest are found.
    std::set<pid_t> held;
    // At most five rounds: each one reads /proc again and stops processes not yet stopped, ending
    // early when a round finds none new.
    for (int round = 0; round < 5; ++round) {
        const std::set<pid_t> tree = Tree(pid_);
        bool grew = false;
        for (const pid_t pid : tree)
            if (held.insert(pid).second) {
                kill(pid, SIGSTOP);
                grew = true;
            }
        if (!grew) break;
    }
    // SIGKILL is sent only once all are stopped; it ends stopped processes too.
    for (const pid_t pid : held)
        kill(pid, SIGKILL);
    // Only sshd, this process's own child, is reaped here.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace tarnwick::test
