/*
 * Parses the --hosts text into logins, one per comma-separated item, and formats them back as GNU
 * parallel's login list. Each item is trimmed and may start with a slot count of digits and a
 * slash. An item is refused if it is empty, a host group or a repeat, and the first refusal ends
 * parsing.
 */
#include "cli/host_list.h"

#include <algorithm>

namespace tarnwick::cli {
namespace {

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Trims only spaces and tabs at both ends: "  a b\t" gives "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

constexpr int MaxSlots = 64;

} // namespace

std::optional<std::vector<HostLogin>> ParseHostList(std::string_view text, std::string& error) {
    std::vector<HostLogin> hosts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last item the comma is npos, so the substring runs to the end of the text.
        std::string_view item = Trimmed(text.substr(start, comma - start));
        HostLogin host;
        // "N/" as GNU parallel reads it: digits and a slash at the start.
        const size_t digits = item.find_first_not_of("0123456789");
        // digits > 0 requires at least one digit, and npos means the item is all digits (a plain
        // login). In "4/bob@box", digits is 1 and a slash follows it.
        if (digits > 0 && digits != std::string_view::npos && item[digits] == '/') {
            const std::string number(item.substr(0, digits));
            // More than two digits becomes 0, so it fails the range check without stoi
            // overflowing: "100/x" is refused, and "08/x" gives 8.
            host.slots = number.size() <= 2 ? std::stoi(number) : 0;
            if (host.slots < 1 || host.slots > MaxSlots) {
                error = "--hosts: the files at once on a machine (N/) must be 1 to " +
                        std::to_string(MaxSlots) + ": " + std::string(item);
                return std::nullopt;
            }
            item = Trimmed(item.substr(digits + 1));
        }
        // Catches the empty item in "a,,b" or after a trailing comma, and "2/" with nothing after
        // it.
        if (item.empty()) {
            error = "--hosts: a machine is missing in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        if (item.front() == '@') {
            error = "--hosts: host groups are not taken: " + std::string(item);
            return std::nullopt;
        }
        host.login = item;
        // Logins are compared after "N/" is removed, so "bob@box" and "2/bob@box" count as the
        // same machine named twice.
        if (std::any_of(hosts.begin(), hosts.end(),
                        [&](const HostLogin& other) { return other.login == host.login; })) {
            error = "--hosts: " + host.login + " is named twice";
            return std::nullopt;
        }
        hosts.push_back(std::move(host));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return hosts;
}

std::string MachineName(const std::string& login) { return login == ":" ? "this machine" : login; }

std::string SshLoginList(const std::vector<HostLogin>& hosts, int defaultSlots) {
    std::string list;
    for (const HostLogin& host : hosts) {
        if (!list.empty()) list += ',';
        // For example, ":" and "2/bob@box" with defaultSlots 4 give "4/:,2/bob@box".
        list += std::to_string(host.slots > 0 ? host.slots : defaultSlots) + "/" + host.login;
    }
    return list;
}

} // namespace tarnwick::cli
