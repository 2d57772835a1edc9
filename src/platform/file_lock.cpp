// flock-based lock of a file the player reads or writes.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qor::platform {

// Keeps one descriptor open under an exclusive flock from Acquire until destruction. ReadStart
// reads through that same descriptor, so it sees the locked file even if the path is renamed
// meanwhile.
FileLock::~FileLock() {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

std::unique_ptr<FileLock> FileLock::Acquire(const std::string& path, bool* created) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // O_EXCL below makes `created` true only for the caller that really made the file; losing a
    // creation race returns null.
    const bool made = fd < 0 && errno == ENOENT;
    if (made) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (created) *created = made;
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

std::vector<uint8_t> FileLock::ReadStart(size_t maxBytes) const {
    std::vector<uint8_t> bytes(maxBytes);
    size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n =
            ::pread(m_fd, bytes.data() + got, maxBytes - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace qor::platform
