/*
 * Mounts a size-limited tmpfs over a temporary folder's path, and detaches it on destruction only
 * if that mount succeeded.
 */
#include "support/small_disk.h"

#include <sys/mount.h>

namespace tarnwick::test {

SmallDisk::SmallDisk(const char* size) {
    const std::string options = std::string("size=") + size;
    mounted_ = mount("tarnwick-test", Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) umount2(Path().c_str(), MNT_DETACH);
}

} // namespace tarnwick::test
