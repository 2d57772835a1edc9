// POSIX implementation of the file interface.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// An environment variable that names an absolute path; relative values are ignored, as the
// base-directory convention says.
std::string AbsolutePathFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    // Unset, empty and relative values all give the empty string, which RuntimeDirectory takes as
    // "not set".
    return value && value[0] == '/' ? value : std::string();
}

// The entry of `dir` named `name` ignoring case: the exact spelling when it exists, else the first
// match in byte order, so the choice among several spellings does not depend on the directory's
// internal order.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
    std::string exact = JoinPath(dir, name);
    struct stat st;
    // The exact spelling costs one stat; the directory is scanned only when that fails.
    if (::stat(exact.c_str(), &st) == 0) return name;
    // An empty `dir` stands for the current directory, matching JoinPath, which then returns the
    // bare name.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        // With "Data" and "DATA" both present, a lookup of "data" gives "DATA", because 'A' sorts
        // before 'a'.
        if (AsciiEqualNoCase(e->d_name, name) && (!found || std::string_view(e->d_name) < *found))
            found = e->d_name;
    }
    ::closedir(d);
    return found;
}

// Splits at both kinds of slash and drops empty parts, so "/a\b//c" gives a, b, c. The leading
// slash is lost as well, and a caller that needs the root has to add it back.
std::vector<std::string> SplitComponents(std::string_view rel) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : rel) {
        if (c == '/' || c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

}  // namespace

std::string JoinPath(const std::string& a, const std::string& b) {
    // Keeps `b` relative when there is no folder before it, instead of turning it into "/b".
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string GamePath(const std::string& root, std::string_view sjisRelative) {
    std::string path = root;
    bool resolving = true;
    // Decoding comes before splitting: the second byte of a Shift-JIS character can be 0x5C, the
    // backslash, and splitting the raw bytes would cut such a character in two.
    for (const std::string& part : SplitComponents(SjisToUtf8(sjisRelative))) {
        if (resolving) {
            if (auto e = FindEntry(path, part)) {
                path = JoinPath(path, *e);
                continue;
            }
            // Below a missing component nothing can be matched, so the rest is appended as
            // spelled. A path that does not exist yet is therefore still returned, with its
            // existing folders in their real spelling.
            resolving = false;
        }
        path = JoinPath(path, part);
    }
    return path;
}

std::optional<std::string> ResolveCaseInsensitive(const std::string& path) {
    if (FileExists(path)) return path;
    // SplitComponents drops the leading slash, so an absolute path starts again from "/"; a
    // relative one starts from the empty string, which FindEntry reads as the current directory.
    std::string root = (!path.empty() && path[0] == '/') ? "/" : "";
    std::string cur = root;
    for (const std::string& part : SplitComponents(path)) {
        auto e = FindEntry(cur, part);
        if (!e) return std::nullopt;
        cur = JoinPath(cur, *e);
    }
    return cur;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<int64_t> FileModifiedTime(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // The seconds are made 64-bit before the multiplication, which would overflow 32 bits after
    // about two seconds.
    return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

LocalDateTime ToLocalDateTime(int64_t nsSince1970) {
    // Whole seconds, rounded down also before 1970.
    int64_t seconds = nsSince1970 / 1000000000;
    // Division truncates toward zero: -1 ns gives 0 seconds and remainder -1, and the decrement
    // moves it to second -1, where it belongs.
    if (nsSince1970 % 1000000000 < 0) --seconds;
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    tzset();  // the zone as the environment names it now
    // A failed conversion gives all zeros, recognisable by month 0 and day 0, which no real date
    // has.
    if (!localtime_r(&t, &local)) return {};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path) {
    if (path.empty() || IsDirectory(path)) return true;
    size_t slash = path.find_last_of('/');
    // Parents are made first by recursion; the test for slash > 0 stops it before the root.
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
        return false;
    // EEXIST is accepted because another process may make the folder after the check above, and
    // because for "a/b/" the recursion on "a/b" has already made it.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

uint32_t FileSystemBlockSize(const std::string& path) {
    struct stat st;
    // A reported size that is not positive, or is above 16 MiB, counts as unknown.
    if (::stat(path.c_str(), &st) != 0 || st.st_blksize <= 0 || st.st_blksize > (1 << 24)) return 0;
    return static_cast<uint32_t>(st.st_blksize);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

// The names come in the directory's own order, unsorted and without the folder's path; a folder
// that cannot be opened gives an empty list, just like an empty one.
std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

std::string ProgramDirectory() {
    char buf[PATH_MAX];
    // readlink does not terminate its result, so the string below is built from the returned
    // length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, n);
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string RuntimeDirectory() {
    // The variable alone is not enough: when it names a folder that is missing, the cache folder
    // is used instead.
    if (std::string runtime = AbsolutePathFromEnvironment("XDG_RUNTIME_DIR");
        !runtime.empty() && IsDirectory(runtime))
        return runtime;
    // Never the shared temporary folder: a lock file there belongs to whoever made it first and
    // keeps every other user out.
    std::string cache = AbsolutePathFromEnvironment("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = AbsolutePathFromEnvironment("HOME");
        if (home.empty()) return {};
        cache = JoinPath(home, ".cache");
    }
    if (!MakeDirectories(cache)) return {};
    const std::string own = JoinPath(cache, "qor");
    // Mode 0700 applies only to a folder made here; an existing one keeps its mode. The last check
    // turns down something of that name that is not a folder.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsDirectory(own) ? own : std::string();
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes) {
    auto f = RandomAccessFile::Open(path);
    // The limit is tested before memory is allocated. The size is the one taken at opening: a file
    // that shrinks afterwards reads short and gives nothing, and one that grows is cut at the old
    // size.
    if (!f || f->Size() > maxBytes) return std::nullopt;
    std::vector<uint8_t> data(f->Size());
    if (f->ReadAt(0, data.data(), data.size()) != data.size()) return std::nullopt;
    return data;
}

namespace {

// Writes `data` to a new temporary file beside `path` and flushes it to disk; returns its name,
// or nothing (and no file) on failure. `failWrite` makes the write fail once the file exists.
std::optional<std::string> WriteTemporaryBeside(const std::string& path,
                                                std::span<const uint8_t> data,
                                                bool failWrite = false) {
    // The temporary shares the target's folder so that the later rename stays within one file
    // system, which it needs to replace the file in one step. mkstemp overwrites the six X's in
    // place, leaving the real name in `tmp`.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return std::nullopt;
    size_t done = 0;
    bool ok = !failWrite;
    while (ok && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += n;
    }
    // mkstemp makes the file private to its owner, so the ordinary mode is set here. The flush has
    // to precede the rename, or a crash could leave the final name on incomplete data.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // The close stands first in the expression so that it also runs after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (ok) return tmp;
    ::unlink(tmp.c_str());
    return std::nullopt;
}

// Makes the renames done in the folder of `path` durable.
void SyncFolderOf(const std::string& path) {
    std::string dir =
        path.find('/') == std::string::npos ? "." : path.substr(0, path.find_last_of('/'));
    // For a path such as "/x" the folder part is empty and means the root.
    if (int dfd = ::open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> data) {
    const auto tmp = WriteTemporaryBeside(path, data);
    if (!tmp) return false;
    if (::rename(tmp->c_str(), path.c_str()) != 0) {
        ::unlink(tmp->c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool WriteFilePairAtomic(const std::string& firstPath, std::span<const uint8_t> first,
                         const std::string& secondPath, std::span<const uint8_t> second,
                         PairWriteStep failAt) {
    // The old first file is kept to be put back should the second rename fail.
    std::optional<std::vector<uint8_t>> oldFirst;
    if (FileExists(firstPath)) {
        // Read before anything is written: an old first file that cannot be kept for putting back
        // refuses the whole operation.
        oldFirst = ReadWholeFile(firstPath, SIZE_MAX);
        if (!oldFirst) return false;
    }
    auto fails = [&](PairWriteStep step) { return failAt == step; };
    const auto tmpFirst = WriteTemporaryBeside(firstPath, first, fails(PairWriteStep::WriteFirst));
    if (!tmpFirst) return false;
    // Both contents are on disk before either name changes, so a full disk is noticed while both
    // old files are still in place.
    const auto tmpSecond =
        WriteTemporaryBeside(secondPath, second, fails(PairWriteStep::WriteSecond));
    if (!tmpSecond) {
        ::unlink(tmpFirst->c_str());
        return false;
    }
    if (fails(PairWriteStep::RenameFirst) || ::rename(tmpFirst->c_str(), firstPath.c_str()) != 0) {
        ::unlink(tmpFirst->c_str());
        ::unlink(tmpSecond->c_str());
        return false;
    }
    if (fails(PairWriteStep::RenameSecond) ||
        ::rename(tmpSecond->c_str(), secondPath.c_str()) != 0) {
        ::unlink(tmpSecond->c_str());
        // The new first file is already in place here. If there was no old one, removing it
        // returns the path to being absent.
        if (oldFirst)
            WriteFileAtomic(firstPath, *oldFirst);
        else
            ::unlink(firstPath.c_str());
        return false;
    }
    SyncFolderOf(firstPath);
    SyncFolderOf(secondPath);
    return true;
}

std::unique_ptr<RandomAccessFile> RandomAccessFile::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // The open descriptor is examined, not the path, so type and size belong to the file actually
    // opened. Folders can be opened read-only too, and are turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<RandomAccessFile>(new RandomAccessFile(fd, st.st_size));
}

RandomAccessFile::~RandomAccessFile() {
    ::close(m_fd);
}

size_t RandomAccessFile::ReadAt(uint64_t offset, void* dst, size_t n) const {
    size_t done = 0;
    while (done < n) {
        // pread may deliver less than asked, so the loop goes on from where it stopped; only the
        // end of the file or an error leaves the count short.
        ssize_t r = ::pread(m_fd, static_cast<char*>(dst) + done, n - done, offset + done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += r;
    }
    return done;
}

}  // namespace qor::platform
