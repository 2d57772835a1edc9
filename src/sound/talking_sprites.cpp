// Starting and stopping the talking sequences of the shown cell-animation sprites.
#include "sound/talking_sprites.h"

#include "graphics/scene.h"

namespace qor {

namespace {

bool Talks(const PictureObject& s) { return s.Shows() && s.kind == kKindAnimCells; }

// With the prefix "chr1", "CHR1" and "chr1_a" match, but "chr12" does not: the digit after the
// prefix would make it another number. Names shorter than the prefix are turned away before their
// characters are read.
bool NameMatches(std::string_view name, std::string_view prefix) {
    if (prefix.empty()) return true;
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (low(name[i]) != low(prefix[i])) return false;
    }
    return name.size() == prefix.size() || name[prefix.size()] < '0' || name[prefix.size()] > '9';
}

}  // namespace

bool AnyTalkingSprite(const SceneTables& tables) {
    for (const PictureObject& s : tables.sprites)
        if (Talks(s)) return true;
    return false;
}

void SetTalking(SceneTables& tables, std::string_view prefix, bool running) {
    for (PictureObject& s : tables.sprites) {
        if (!Talks(s) || !NameMatches(s.name, prefix)) continue;
        for (size_t g = 0; g < s.sequences.size(); ++g) {
            int repeatType = 0, steps = 0;
            // SequenceRecord fills in the repeat type by the same index that s.sequences uses. A
            // sequence whose record can't be had, or whose type is not 2, keeps its flag as it
            // was.
            if (SequenceRecord(s, static_cast<int>(g), repeatType, steps) && repeatType == 2)
                s.sequences[g].repeat = running ? 1 : 0;
        }
    }
}

}  // namespace qor
