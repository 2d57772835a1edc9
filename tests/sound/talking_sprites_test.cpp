// The talking sequences of the cell-animation sprites follow the voice: only those played once,
// only on the sprites the voice belongs to.
#include <gtest/gtest.h>

#include "sound/talking_sprites.h"

namespace qor {
namespace {

PictureObject CellSprite(const std::string& name, int8_t kind = kKindAnimCells) {
    PictureObject s;
    s.name = name;
    s.kind = kind;
    // Two sequences of one step: the first loops (repeat type 0), the second is played once (2).
    s.sequenceCount = 2;
    s.sequenceBlock = {0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, 0};
    s.sequences = {{1, 0, 1}, {1, 0, 0}};
    return s;
}

TEST(TalkingSprites, StartAndStopFollowTheNameAndTheSequenceKind) {
    SceneTables t;
    t.sprites = {CellSprite(""), CellSprite("koharu_1"), CellSprite("ko2"), CellSprite("rin_1"),
                 CellSprite("koharu_2", kKindColour)};
    EXPECT_TRUE(AnyTalkingSprite(t));
    SetTalking(t, "KO", true);
    EXPECT_EQ(t.sprites[1].sequences[1].repeat, 1) << "the talking sequence runs";
    EXPECT_EQ(t.sprites[1].sequences[0].repeat, 1) << "the looping one is left alone";
    EXPECT_EQ(t.sprites[2].sequences[1].repeat, 0) << "a digit after the name: another sprite";
    EXPECT_EQ(t.sprites[3].sequences[1].repeat, 0);
    EXPECT_EQ(t.sprites[4].sequences[1].repeat, 0) << "not a cell animation";
    SetTalking(t, "", false);
    EXPECT_EQ(t.sprites[1].sequences[1].repeat, 0);
    EXPECT_EQ(t.sprites[1].sequences[0].repeat, 1);

    t.sprites = {CellSprite("koharu_1", kKindColour)};
    EXPECT_FALSE(AnyTalkingSprite(t));
}

}  // namespace
}  // namespace qor
