#pragma once
// SSH servers of a test's own, as the other machines of tarnwick-cli --hosts: sshd listening on
// 127.0.0.1 only, at a free port, with a host key made at test time and only the test's own
// client key let in, everything in the test's private folder. The system's sshd and the user's
// ~/.ssh are never touched: the client reads only the configuration written here.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarnwick::test {

// What a test needs before it can start a server: sshd, ssh-keygen, ssh, GNU parallel and
// rsync. Empty when all are there, else what is missing.
std::string MissingSshTools();

// The test's client: its key pair and an ssh configuration that uses that key only, knows the
// servers by the keys they were given, and never asks anything.
class SshClient {
public:
    // Makes the key pair in `folder` (private to the test). Raises std::runtime_error when
    // ssh-keygen fails.
    explicit SshClient(const std::string& folder);
    const std::string& PublicKey() const { return publicKey_; }
    // Adds the server's host key (its line of known_hosts).
    void Trust(const std::string& knownHostsLine);
    // The value of PARALLEL_SSH for GNU parallel: ssh with this configuration.
    std::string SshCommand() const { return "ssh -F " + config_; }
    // Runs the command on the login ("user@127.0.0.1:port") and gives what it printed.
    std::string Run(const std::string& login, const std::string& command) const;

private:
    std::string folder_, publicKey_, config_;
};

class SshServer {
public:
    // Starts sshd with its files in `folder` (made private), letting in the holder of
    // `clientPublicKey`; its sessions get `environment` on top of their own. Problem() says
    // why when it could not be started.
    SshServer(const std::string& folder, const std::string& clientPublicKey,
              const std::map<std::string, std::string>& environment = {});
    // Stops the server and every process of its sessions.
    ~SshServer();
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    const std::string& Problem() const { return problem_; }
    int Port() const { return port_; }
    // "user@127.0.0.1:port", as GNU parallel's --sshlogin takes it.
    std::string Login() const;
    // The server's line of a known_hosts file.
    std::string KnownHostsLine() const;
    // Kills sshd and every process of its sessions at once, as a machine that is switched off.
    void Kill();

private:
    bool StartAt(int port);

    std::string folder_;
    std::string problem_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool madePrivilegeFolder_ = false;
};

} // namespace tarnwick::test
