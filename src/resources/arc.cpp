// CArc: header and directory reading, the case-insensitive search from the last hit, and bounded
// entry reads.
#include "resources/arc.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/byte_reader.h"

namespace qor {

namespace {

// The cheap test that lets the first search passes skip most entries: the first two characters
// are equal, or both differ by the same distance as upper and lower case.
bool PreTest(std::string_view name, const uint8_t* entry) {
    const int n0 = name.size() > 0 ? static_cast<unsigned char>(name[0]) : 0;
    const int n1 = name.size() > 1 ? static_cast<unsigned char>(name[1]) : 0;
    // "ab" against "AB" gives 32 and 32 and passes. "a1" against "A1" gives 32 and 0 and is
    // rejected although the names are equal, so a rejection here is not final: Find's last two
    // passes do without this test.
    const int d0 = n0 - entry[0], d1 = n1 - entry[1];
    return d0 == d1 && (d0 == 0 || d0 == 32 || d0 == -32);
}

}  // namespace

CArc::~CArc() {
    Close();
}

// Clearing the path as well makes a later Reopen return 0 instead of opening a file whose
// directory is gone. The piece size is kept.
int CArc::FailOpen() {
    m_pFile.reset();
    m_directory.clear();
    m_directory.shrink_to_fit();
    m_lastIndex = 0;
    m_dataStart = 0;
    m_header.fill(0);
    m_path.clear();
    return 0;
}

int CArc::Open(const std::string& path, int useSectorSize) {
    // Comes before the first Read, so the header and directory are already read in the chosen
    // piece size.
    if (useSectorSize == 1) UseSectorSize(path);
    m_pFile = std::make_unique<ArcFile>();
    m_pFile->handle = platform::RandomAccessFile::Open(path);
    if (!m_pFile->handle) return FailOpen();
    m_path = path;

    m_header.fill(0);
    m_pFile->position = 0;
    // Once these bytes have arrived the file is at least kArcHeaderSize long, so the subtraction
    // in the directory check below cannot wrap.
    if (Read(m_header.data(), kArcHeaderSize) != kArcHeaderSize) return FailOpen();
    ByteReader header(m_header);
    header.Skip(4);
    m_dataStart = header.U32();
    const uint32_t dirSize = header.U32();

    // A directory cannot be larger than what follows the header; checking first keeps a corrupt
    // size from asking for gigabytes.
    if (dirSize > m_pFile->handle->Size() - kArcHeaderSize) return FailOpen();
    m_directory.assign(dirSize, 0);
    m_lastIndex = 0;
    // A directory size of 0 fails here too, since Read answers -1 for a count of 0.
    if (Read(m_directory.data(), dirSize) != dirSize) return FailOpen();
    return 1;
}

int CArc::Reopen() {
    Close();
    if (m_path.empty()) return 0;
    m_pFile = std::make_unique<ArcFile>();
    m_pFile->handle = platform::RandomAccessFile::Open(m_path);
    // On failure m_pFile exists with a null handle, which is why IsOpen tests both.
    return m_pFile->handle ? 1 : 0;
}

int CArc::Close() {
    m_pFile.reset();
    return 1;
}

// With the default piece, 70000 bytes arrive as 32768, 32768 and 4464. The position advances by
// whatever was read, even when a short piece makes the result -1.
int64_t CArc::Read(void* dst, uint32_t count) {
    if (count == 0 || !IsOpen()) return -1;
    const uint32_t piece = m_readPiece ? m_readPiece : kArcDefaultPiece;
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t total = 0;
    while (total < count) {
        const uint32_t want = std::min(piece, count - total);
        const size_t got = m_pFile->handle->ReadAt(m_pFile->position, out + total, want);
        m_pFile->position += got;
        total += static_cast<uint32_t>(got);
        if (got != want) return -1;
    }
    return total;
}

uint32_t CArc::EntryCount() const {
    // Rounds down, so an incomplete entry at the directory's end is never indexed.
    return static_cast<uint32_t>(m_directory.size() / kArcEntrySize);
}

bool CArc::EntryMatches(uint32_t index, std::string_view name) const {
    const auto* e = reinterpret_cast<const char*>(&m_directory[size_t(index) * kArcEntrySize]);
    // A name may fill all 32 bytes without a terminator, so the length is bounded by the field.
    return AsciiEqualNoCase(name, std::string_view(e, strnlen(e, kArcNameSize)));
}

int64_t CArc::Find(std::string_view name) {
    if (!IsOpen()) return -1;
    const uint32_t count = EntryCount();
    const uint32_t start = m_lastIndex;
    const auto hit = [&](uint32_t i) {
        m_lastIndex = i;
        return int64_t(i);
    };
    // Passes 0 and 1 use the cheap test, 2 and 3 compare every name; even passes start at the last
    // hit, odd ones at 0. Asking for the same name again therefore usually matches at once.
    for (int pass = 0; pass < 4; ++pass) {
        const bool preTest = pass < 2;
        for (uint32_t i = (pass % 2 == 0) ? start : 0; i < count; ++i) {
            if (preTest && !PreTest(name, &m_directory[size_t(i) * kArcEntrySize])) continue;
            if (EntryMatches(i, name)) return hit(i);
        }
    }
    // As a start index this is past every entry, so the next search's even passes do nothing and
    // the odd ones scan from 0.
    m_lastIndex = UINT32_MAX;
    return -1;
}

ArcEntry CArc::EntryAt(uint32_t index) const {
    ArcEntry entry;
    if (index >= EntryCount()) return entry;
    const std::span<const uint8_t> directory(m_directory);
    ByteReader e(directory.subspan(size_t(index) * kArcEntrySize, kArcEntrySize));
    entry.name = e.FixedString(kArcNameSize);
    entry.offset = e.U32();
    entry.size = e.U32();
    return entry;
}

// The file must be open. The sum is taken in 64 bits, so large 32-bit offsets and sizes cannot
// wrap around and appear to fit.
bool CArc::EntryExtent(uint32_t index, uint64_t& start, uint32_t& size) const {
    const ArcEntry e = EntryAt(index);
    start = uint64_t(m_dataStart) + e.offset;
    size = e.size;
    return start + size <= m_pFile->handle->Size();
}

int64_t CArc::EntrySize(std::string_view name) {
    const int64_t i = Find(name);
    m_lastIndex = static_cast<uint32_t>(i);
    return i < 0 ? -1 : int64_t(EntryAt(uint32_t(i)).size);
}

int64_t CArc::ReadEntry(std::string_view name, std::span<uint8_t> dst) {
    ArcFile* f = SeekEntry(name);
    if (!f) return -1;
    // SeekEntry has just left the entry's index in m_lastIndex. An empty entry passes the size
    // check but still gives -1, from Read.
    const uint32_t size = EntryAt(m_lastIndex).size;
    if (size > dst.size()) return -1;
    return Read(dst.data(), size);
}

// The result stays owned by the archive and dies with the next Close, Reopen or Open. Find's
// success also guarantees the open file that EntryExtent needs.
ArcFile* CArc::SeekEntry(std::string_view name) {
    const int64_t i = Find(name);
    m_lastIndex = static_cast<uint32_t>(i);
    uint64_t start;
    uint32_t size;
    if (i < 0 || !EntryExtent(uint32_t(i), start, size)) return nullptr;
    m_pFile->position = start;
    return m_pFile.get();
}

uint32_t CArc::UseSectorSize(const std::string& path) {
    const uint32_t size = platform::FileSystemBlockSize(path);
    if (size) m_readPiece = size;
    return size;
}

}  // namespace qor
