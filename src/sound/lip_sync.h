// The lip-sync timing of the current voice: the stretches during which a talking sprite's mouth
// moves. The sound layer reads it from the voice's timing file; the scene animates by it.
#pragma once

#include <cstdint>
#include <vector>

namespace qor {

// One stretch of a voice during which the mouth moves, in ms after the voice started. A stretch
// of (-1, -1) ends the table; after it the mouth moves once the voice has played `tailMs`.
struct LipSyncSpanMs {
    int32_t start = 0, end = 0;
};
struct LipSyncTimeline {
    std::vector<LipSyncSpanMs> spans;  // at most 16 are read
    int32_t tailMs = 0;
    uint32_t voiceStartMs = 0;
};

// The sound layer's lip-sync record of the current voice.
class ILipSyncSource {
  public:
    virtual ~ILipSyncSource() = default;
    // Null while no voice with lip-sync data plays.
    virtual const LipSyncTimeline* Current() = 0;
};

}  // namespace qor
