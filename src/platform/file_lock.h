// An exclusive lock on one of the player's files while it is read or written, so that a second
// program holding the same file makes the read or the write fail instead of mixing the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor::platform {

class FileLock {
  public:
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file (made empty when it is missing; `created` then says so) and takes the lock;
    // null when the file cannot be opened or another holder has the lock.
    static std::unique_ptr<FileLock> Acquire(const std::string& path, bool* created = nullptr);

    // At most `maxBytes` from the start of the file as it was opened.
    std::vector<uint8_t> ReadStart(size_t maxBytes) const;

  private:
    explicit FileLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace qor::platform
