// flock-based single-instance lock.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace qor::platform {

// Keeps a second copy out with a non-blocking exclusive flock, held for as long as the
// InstanceLock from Acquire lives. The lock file is never deleted, so its presence alone means
// nothing; only the lock on it counts.
InstanceLock::~InstanceLock() {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name,
                                                    const std::string& folder, LockRefusal* why) {
    auto refuse = [&](LockRefusal r) {
        if (why) *why = r;
        return nullptr;
    };
    if (folder.empty() || !IsDirectory(folder)) return refuse(LockRefusal::NoLockFile);
    const std::string path = JoinPath(folder, name + ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return refuse(LockRefusal::NoLockFile);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may overwrite errno. EWOULDBLOCK means another open of the file
        // holds the lock; other errors count as having no usable lock file.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return refuse(held ? LockRefusal::OtherCopyRuns : LockRefusal::NoLockFile);
    }
    if (why) *why = LockRefusal::None;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

}  // namespace qor::platform
