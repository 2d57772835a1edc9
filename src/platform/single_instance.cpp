// flock-based single-instance lock.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/files.h"

namespace qor::platform {

InstanceLock::~InstanceLock() {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name,
                                                    const std::string& folder) {
    std::string path = JoinPath(folder, name + ".lock");
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

}  // namespace qor::platform
