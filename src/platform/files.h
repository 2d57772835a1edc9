// Files: case-insensitive lookup of game paths, bounded reads, positioned reads and atomic writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor::platform {

// Native (UTF-8) paths are used everywhere below; GamePath builds one from the game folder and a
// Shift-JIS relative name as the game's data spell it (either slash, any letter case).
std::string GamePath(const std::string& root, std::string_view sjisRelative);
// The existing file or folder whose path matches `path` ignoring ASCII case, component by
// component.
std::optional<std::string> ResolveCaseInsensitive(const std::string& path);
std::string JoinPath(const std::string& a, const std::string& b);

bool FileExists(const std::string& path);
// When the file was last written, in nanoseconds since 1970 (UTC); nothing when it cannot be told.
std::optional<int64_t> FileModifiedTime(const std::string& path);
// A moment of FileModifiedTime on the local calendar and clock (the system's time zone).
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
LocalDateTime ToLocalDateTime(int64_t nsSince1970);
bool IsDirectory(const std::string& path);
bool MakeDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
// The preferred read size of the file system that holds `path`, or 0 when it cannot be told.
uint32_t FileSystemBlockSize(const std::string& path);
std::vector<std::string> ListDirectory(const std::string& path);
std::string ProgramDirectory();
// The folder for per-user runtime files such as lock files: $XDG_RUNTIME_DIR, else the folder
// "qor" (made private to the user when it is new) in $XDG_CACHE_HOME or ~/.cache; empty when the
// user has no such place.
std::string RuntimeDirectory();

// Reads the whole file when it exists and is at most maxBytes long.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes);

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`. On any
// failure the old file is left as it was and false is returned.
bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data);

// The steps of WriteFilePairAtomic, in order; a test names one to make it fail.
enum class PairWriteStep { None, WriteFirst, WriteSecond, RenameFirst, RenameSecond };
// Writes two files that belong together: both to temporary files beside them, flushed to disk,
// then renames the first and then the second over the old ones. On any failure the temporaries
// are removed and both old files are left as they were (the old first file, kept in memory, is
// written back when the second rename fails after the first) and false is returned.
bool WriteFilePairAtomic(const std::string& firstPath, std::span<const uint8_t> first,
                         const std::string& secondPath, std::span<const uint8_t> second,
                         PairWriteStep failAt = PairWriteStep::None);

// A read-only file read at explicit offsets, so that threads sharing it never share a position.
class RandomAccessFile {
  public:
    static std::unique_ptr<RandomAccessFile> Open(const std::string& path);
    ~RandomAccessFile();
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    uint64_t Size() const { return m_size; }
    // Reads up to n bytes at offset; returns the count read (short at the end of the file).
    size_t ReadAt(uint64_t offset, void* dst, size_t n) const;

  private:
    RandomAccessFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    int m_fd;
    uint64_t m_size;
};

}  // namespace qor::platform
