// CArc: reader of the game's .AOS resource archives (a flat directory of named entries).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace qor {

inline constexpr uint32_t kArcHeaderSize = 273;
inline constexpr uint32_t kArcEntrySize = 40;
inline constexpr uint32_t kArcNameSize = 32;
inline constexpr uint32_t kArcDefaultPiece = 32768;

// The open file of an archive and the position the next Read starts at.
struct ArcFile {
    std::unique_ptr<platform::RandomAccessFile> handle;
    uint64_t position = 0;
};

// One directory entry as stored; the name stops at its terminator or after 32 bytes.
struct ArcEntry {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};

class CArc {
  public:
    CArc() = default;
    virtual ~CArc();
    CArc(const CArc&) = delete;
    CArc& operator=(const CArc&) = delete;

    // 1 when the file opened and its header and whole directory were read; on failure nothing of
    // an earlier archive stays behind (file closed, directory empty).
    virtual int Open(const std::string& path, int useSectorSize);
    // Opens the stored path again, keeping the directory already read.
    virtual int Reopen();
    // Closes the file; the directory stays for a later Reopen.
    virtual int Close();
    // Reads count bytes from the current position in pieces; count, or -1 unless all arrived.
    virtual int64_t Read(void* dst, uint32_t count);
    virtual uint32_t EntryCount() const;
    // Index of the entry named `name` ignoring ASCII case, or -1.
    virtual int64_t Find(std::string_view name);
    virtual int64_t EntrySize(std::string_view name);
    // Reads the whole entry into dst; its size, or -1 when it is missing, empty, larger than dst
    // or lies outside the file.
    virtual int64_t ReadEntry(std::string_view name, std::span<uint8_t> dst);
    // The open file positioned at the entry's first byte, or null (missing, outside the file).
    virtual ArcFile* SeekEntry(std::string_view name);
    // Makes Read use pieces of the file system's block size; that size, or 0 (nothing changed).
    virtual uint32_t UseSectorSize(const std::string& path);

    // Directory access for tools and tests.
    ArcEntry EntryAt(uint32_t index) const;
    uint32_t DataStart() const { return m_dataStart; }
    const std::string& Path() const { return m_path; }
    bool IsOpen() const { return m_pFile && m_pFile->handle; }
    // The index the next search starts at; all ones after a failed search.
    uint32_t LastIndex() const { return m_lastIndex; }

  private:
    bool EntryMatches(uint32_t index, std::string_view name) const;
    // Data start plus the entry's offset, when the whole entry lies inside the file.
    bool EntryExtent(uint32_t index, uint64_t& start, uint32_t& size) const;
    int FailOpen();

    std::array<uint8_t, kArcHeaderSize> m_header{};
    std::unique_ptr<ArcFile> m_pFile;
    std::vector<uint8_t> m_directory;
    uint32_t m_lastIndex = 0;
    uint32_t m_readPiece = 0;
    std::string m_path;
    uint32_t m_dataStart = 0;
};

}  // namespace qor
