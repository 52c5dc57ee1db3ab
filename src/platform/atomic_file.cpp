/*
 * Replaces a file's contents by writing a temporary file beside it and renaming it over the old
 * one, so the name points at either the old contents or the complete new ones. The temporary file
 * takes the old file's permission bits, or 0644 less the umask when the file is new. A whole file
 * can also be read into a string.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::platform {
namespace {

bool WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    // write may take fewer bytes than asked for, so the loop resumes after partial writes and
    // after interruption by a signal.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

mode_t ModeForReplacement(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put straight back; a umask
    // of 027 gives 0640.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view content) {
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    const bool written =
        WriteAll(fd, content) && ::fchmod(fd, ModeForReplacement(path)) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // On any failure the temporary file is removed, and errno is restored because unlink may
    // change it.
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = errno; // the caller may report it
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    return true;
}

bool ReadFileContents(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Only a stream error fails; an empty file reads as an empty string.
    if (in.bad()) return false;
    content = std::move(buffer).str();
    return true;
}

} // namespace tarnwick::platform
