// One running copy per machine and user: an exclusive lock on a file named after the engine's
// mutex.
#pragma once

#include <memory>
#include <string>

namespace qor::platform {

class InstanceLock {
  public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Null when another process (or another holder in this one) has the lock.
    static std::unique_ptr<InstanceLock> Acquire(const std::string& name,
                                                 const std::string& folder);

  private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace qor::platform
