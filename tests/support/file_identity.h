// Which file a path names, so that a file made later at the same path (by a
// server that took the same display number) is told from the one seen
// before: the device and inode, and the time of the inode's last change,
// which its making sets. The inode alone is not enough: a file system gives
// a freed inode to the next file made, ext4 often at once.
#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace testsupport {

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    long long ChangedSeconds = 0;
    long ChangedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino, status.st_ctim.tv_sec,
                        status.st_ctim.tv_nsec};
}

}  // namespace testsupport
