#pragma once
// A small file system of the test's own (tmpfs), to fill up: mounted in a fresh folder when the
// test may mount (root), unmounted and removed with the object.

#include "support/test_support.h"

#include <string>

namespace tarnwick::test {

class SmallDisk {
public:
    // `size` as mount's "size=" option takes it ("256k").
    explicit SmallDisk(const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False where the test cannot mount; the test then says so and skips.
    bool Mounted() const { return mounted_; }
    std::string Path() const { return folder_.Path().string(); }

private:
    TempFolder folder_;
    bool mounted_ = false;
};

} // namespace tarnwick::test
