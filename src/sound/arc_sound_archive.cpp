// Entry windows of archive entries, and the voice archive's reopen and close.
#include "sound/arc_sound_archive.h"

namespace qor {

std::optional<ByteWindow> ArcSoundArchive::EntryWindow(std::string_view name) {
    if (!m_arc.IsOpen()) return std::nullopt;
    const int64_t index = m_arc.Find(name);
    if (index < 0) return std::nullopt;
    const ArcEntry e = m_arc.EntryAt(static_cast<uint32_t>(index));
    if (!m_file) m_file = platform::RandomAccessFile::Open(m_arc.Path());
    if (!m_file) return std::nullopt;
    const uint64_t start = static_cast<uint64_t>(m_arc.DataStart()) + e.offset;
    if (start + e.size > m_file->Size()) return std::nullopt;  // the entry lies outside the file
    return ByteWindow{m_file, start, e.size};
}

bool ArcSoundArchive::Reopen() {
    m_file.reset();
    if (!m_arc.Reopen()) return false;
    if (m_shared) m_shared->store(&m_arc);
    return true;
}

void ArcSoundArchive::Close() {
    // A slot still playing an entry keeps its own reference to the descriptor.
    m_file.reset();
    m_arc.Close();
    if (m_shared) m_shared->store(nullptr);
}

}  // namespace qor
