// One running copy per user: an exclusive lock on a file named after the engine's mutex, in the
// user's runtime folder.
#pragma once

#include <memory>
#include <string>

namespace qor::platform {

// Why a lock was not had.
enum class LockRefusal {
    None,
    OtherCopyRuns,  // another process (or another holder in this one) has it
    NoLockFile,     // the folder is missing or the lock file cannot be opened
};

class InstanceLock {
  public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Null when the lock is not had; `why` (when given) then says why.
    static std::unique_ptr<InstanceLock> Acquire(const std::string& name, const std::string& folder,
                                                 LockRefusal* why = nullptr);

  private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace qor::platform
