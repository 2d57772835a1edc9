// Sound name forms, the lookup order of loose files and archive entries, and lip-sync loading.
#include "sound/sound_lookup.h"

#include <climits>

#include "base/byte_reader.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Turns a script's sound name into candidate file names, tries them as loose files and then as
// archive entries, and starts the first match on a slot. Lip-sync data follows the same order, but
// is parsed into a record instead of played. The name forms must be built first, since both
// lookups take them as input.
constexpr size_t kBareNameMax = 11, kFullNameMax = 15;
constexpr size_t kLipSyncHeader = 20, kLipSyncMaxSpans = 16;

// A name that would leave its folder is never looked up.
bool SafeName(std::string_view n) {
    return !n.empty() && n.find('/') == std::string_view::npos &&
           n.find('\\') == std::string_view::npos && n.find("..") == std::string_view::npos &&
           n.find(':') == std::string_view::npos;
}

}  // namespace

SoundNames FormSoundNames(platform::Platform& platform, std::string_view name) {
    SoundNames n;
    const bool hasExt = name.find('.') != std::string_view::npos;
    const size_t max = hasExt ? kFullNameMax : kBareNameMax;
    n.given = std::string(name);
    // Lengths count bytes. A bare name of 12 is cut to 11, so adding a four-byte extension gives
    // 15, the same limit as a full name.
    if (n.given.size() > max) {
        ShowErrorBox(platform, Sjis("ファイル名の指定が長すぎます\n「 ") + n.given + Sjis(" 」"));
        n.given.resize(max);
    }
    if (hasExt) {
        // Both forms are equal here, and cog stays empty, which makes LoadLipSync return false.
        n.ogg = n.wav = n.given;
    } else {
        n.cog = n.given + ".cog";
        n.ogg = n.given + ".ogg";
        n.wav = n.given + ".wav";
    }
    return n;
}

LipSyncTimeline ParseLipSync(std::span<const uint8_t> data) {
    LipSyncTimeline t;
    t.tailMs = INT32_MAX;
    ByteReader r(data);
    r.Skip(kLipSyncHeader);
    for (size_t i = 0; i < kLipSyncMaxSpans; ++i) {
        const int32_t start = r.I32(), end = r.I32();
        // Checked after both reads, so a pair cut off by the end of the data is dropped whole.
        if (!r.Ok()) break;
        t.spans.push_back({start, end});
        if (start == -1 && end == -1) {
            // With the closing pair third, it starts at byte 20 + 2 * 8 = 36 and the tail is read
            // at 44.
            if (const int32_t tail = r.I32(); r.Ok()) t.tailMs = tail;
            break;
        }
    }
    return t;
}

ISoundArchive* SoundLookup::ArchiveOf(std::string_view channel) const {
    if (channel == "bgm") return archives.bgm;
    if (channel == "cv") return archives.voice;
    return archives.se;
}

std::string SoundLookup::LooseFile(std::string_view channel, std::string_view name) const {
    if (!SafeName(name)) return {};
    const std::string folder = channel == "env" ? "se" : std::string(channel);
    std::string path = platform::GamePath(m_gameDir, folder + "\\" + std::string(name));
    if (!platform::FileExists(path) || platform::IsDirectory(path)) return {};
    return path;
}

LookupResult SoundLookup::OpenSoundFile(std::string_view channel, int slot,
                                        const SoundNames& names) {
    const bool effect = slot >= kSlotFirstEffect;
    auto play = [&](SoundFile file) -> LookupResult {
        std::string found = file.name;
        // A skipped effect still counts as handled, but only once its file was found; a missing
        // one reports failure even while skipping.
        if (effect && IsSkipping(m_frame.textAdvanceMode)) return {1, found};
        // PlaySlot also gives 0 when the slot is already active with this name. The search ends
        // here either way, without trying later candidates.
        if (!m_manager.PlaySlot(file, slot)) return {0, {}};
        return {1, found};
    };
    for (const std::string* n : {&names.ogg, &names.wav}) {
        if (std::string path = LooseFile(channel, *n); !path.empty())
            return play({*n, path, nullptr});
    }
    ISoundArchive* arc = ArchiveOf(channel);
    // Having no archive is not a failure: the result is ok with an empty name, and no message
    // appears.
    if (!arc) return {1, {}};
    for (const std::string* n : {&names.ogg, &names.wav}) {
        if (SafeName(*n) && arc->EntrySize(*n) != -1) return play({*n, {}, arc});
    }
    ShowMessage(m_platform, Sjis("警告"),
                Sjis("「 ") + names.given + Sjis(" 」　サウンドファイルオープンに失敗しました。"));
    return {0, {}};
}

bool SoundLookup::LoadLipSync(const SoundNames& names, LipSync& record) {
    // Cleared before the search, so a voice without a companion cannot keep the previous voice's
    // timing.
    record.loaded = false;
    record.timeline = {};
    if (names.cog.empty()) return false;
    std::optional<ByteWindow> w;
    if (std::string path = LooseFile("cv", names.cog); !path.empty()) w = OpenFileWindow(path);
    // Also reached when a loose file exists but could not be opened.
    if (!w && archives.voice && SafeName(names.cog) && archives.voice->EntrySize(names.cog) != -1)
        w = archives.voice->EntryWindow(names.cog);
    if (!w) return false;
    // Nothing past the header, the sixteen spans and the tail is ever read.
    uint8_t bytes[kLipSyncHeader + 8 * kLipSyncMaxSpans + 4];
    const size_t n = w->ReadAt(0, bytes, sizeof bytes);
    record.timeline = ParseLipSync({bytes, n});
    record.loaded = true;
    return true;
}

}  // namespace qor
