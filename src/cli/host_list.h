#pragma once
// The machines of --hosts: "LOGIN[,LOGIN...]", each LOGIN what GNU parallel's --sshlogin takes
// ([user@]host[:port], or an ssh command and its host), optionally "N/" before it for the files
// converted there at once; ":" is this machine.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

struct HostLogin {
    std::string login; // as GNU parallel takes it, without "N/"
    int slots = 0;     // files at once there; 0: as many as -j says
    bool Local() const { return login == ":"; }
};

// The logins in the order given. Nothing, with the reason in `error`, for an empty login, "N/"
// without a login or with N outside 1..64, a host group ("@group/..."), or a login named twice.
std::optional<std::vector<HostLogin>> ParseHostList(std::string_view text, std::string& error);

// How lines name the machine of a login: the login, or "this machine" for ":".
std::string MachineName(const std::string& login);

// The --sshlogin list for GNU parallel: "N/login" for each, N being `defaultSlots` where none
// was given, so that parallel never has to ask a machine for its processor count.
std::string SshLoginList(const std::vector<HostLogin>& hosts, int defaultSlots);

} // namespace tarnwick::cli
