// The Huffman unpacker: hand-assembled streams, round trips through the packer, and agreement of
// the table decoder with the tree walk on damaged input.
#include "resources/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "qortool/huff_packer.h"

namespace qor {
namespace {

// A stream written out as its bits ("1 0 01000001 ..."), after a little-endian size.
std::vector<uint8_t> FromBits(uint32_t size, std::string_view bits) {
    std::vector<uint8_t> out = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                                uint8_t(size >> 24)};
    int used = 8;
    for (char c : bits) {
        if (c == ' ') continue;
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        if (c == '1') out.back() |= uint8_t(0x80 >> used);
        ++used;
    }
    return out;
}

// Both decoders, which must agree on every input.
int64_t UnpackBoth(std::span<const uint8_t> src, std::vector<uint8_t>& dst) {
    CHuffman h;
    std::vector<uint8_t> walked(dst.size(), 0xA5);
    std::fill(dst.begin(), dst.end(), 0xA5);
    const int64_t a = h.UnpackTreeWalk(src, walked);
    const int64_t b = h.Unpack(src, dst);
    EXPECT_EQ(a, b);
    if (a >= 0) {
        EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + a, walked.begin()));
    }
    return b;
}

TEST(Huffman, HandAssembledStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        std::string text;
    } cases[] = {
        // Tree: node, leaf 'A' (code 0), leaf 'B' (code 1); then A B B A.
        {"two leaves", {0x04, 0, 0, 0, 0x90, 0x48, 0x4C}, "ABBA"},
        // A left spine of four nodes: a=0000 b=0001 c=001 d=01 e=1. After "11110" three bits of the
        // first byte remain, so the value of 'a' takes them as its high bits (011) and the top five
        // bits of the next byte as its low bits (00001). The codes straddle bytes as well.
        {"deep tree",
         FromBits(7,
                  "1111 0 01100001 0 01100010 0 01100011 0 01100100 0 01100101 "
                  "1 01 001 0001 0000 0000 1"),
         "edcbaae"},
        // A single leaf: every byte is 'z' and no code bits follow.
        {"single leaf", FromBits(5, "0 01111010"), "zzzzz"},
        // Size zero: the tree is read, nothing is written.
        {"empty", FromBits(0, "1 0 00000000 0 00000001"), ""},
    };
    EXPECT_EQ(FromBits(4, "1 0 01000001 0 01000010 0110"), cases[0].stream);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(16);
        ASSERT_EQ(UnpackBoth(c.stream, out), int64_t(c.text.size()));
        EXPECT_EQ(std::string(out.begin(), out.begin() + c.text.size()), c.text);
        EXPECT_EQ(out[c.text.size()], 0xA5) << "wrote past the unpacked size";
    }
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

TEST(Huffman, RoundTripsThroughThePacker) {
    std::vector<uint8_t> all256(256);
    for (int i = 0; i < 256; ++i) all256[i] = uint8_t(255 - i);
    // Fibonacci frequencies over 34 symbols give a tree 33 levels deep: codes beyond 32 bits.
    std::vector<uint8_t> skewed;
    for (uint64_t a = 1, b = 1, s = 0; s < 34; ++s, b = a + b, a = b - a)
        skewed.insert(skewed.end(), a, uint8_t('A' + s));
    std::mt19937 rng(7);
    // Text-like data over a few symbols, 4 MiB.
    std::vector<uint8_t> big(4 << 20);
    std::geometric_distribution<int> geo(0.15);
    for (auto& b : big) b = uint8_t(0x20 + std::min(geo(rng), 90));

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"one symbol repeated", std::vector<uint8_t>(1000, 0x00)},
        {"all 256 values", all256},
        {"random", Random(10'000, 1)},
        {"skewed", skewed},
        {"4 MiB", big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto packed = qortool::HuffPack(c.data);
        ASSERT_TRUE(packed);
        std::vector<uint8_t> out(c.data.size() + 1);
        ASSERT_EQ(UnpackBoth(*packed, out), int64_t(c.data.size()));
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.begin()));
        if (c.data.size() < 65536) {
            EXPECT_EQ(qortool::HuffPack(c.data), packed) << "packing is not deterministic";
        }
    }
}

TEST(Huffman, DamagedStreamsFail) {
    const std::string text = "The quick brown fox jumps over the lazy dog, again and again.";
    const auto packed = *qortool::HuffPack(std::vector<uint8_t>(text.begin(), text.end()));
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        size_t capacity;
    } cases[] = {
        {"no size field", {1, 0, 0}, 64},
        {"size beyond the destination", packed, text.size() - 1},
        {"codes cut short", std::vector<uint8_t>(packed.begin(), packed.end() - 2), 64},
        {"tree cut short", std::vector<uint8_t>(packed.begin(), packed.begin() + 10), 64},
        {"nothing after the size", {5, 0, 0, 0}, 64},
        {"huge size, few codes", {0xFF, 0xFF, 0x3F, 0x00, 0x90, 0x48, 0x4C}, 4 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(c.capacity);
        EXPECT_EQ(UnpackBoth(c.stream, out), -1);
    }
}

TEST(Huffman, MalformedStreamsAgreeWithTheTreeWalk) {
    // 300 node bits: the 45 past the 255 a tree can have become leaves of value 0 on their own,
    // the other 211 leaves needed are given, the last one (value 1) is the root's 1-branch.
    std::string tree(300, '1');
    for (int i = 0; i < 211; ++i) tree += "0 00000001 ";
    std::vector<uint8_t> out(64);
    ASSERT_EQ(UnpackBoth(FromBits(8, tree + "11111111"), out), 8);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), std::vector<uint8_t>(8, 1));

    // Random bytes: whatever the verdict, both decoders reach the same one.
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) {
        auto stream = Random(4 + rng() % 200, rng());
        stream[2] = stream[3] = 0;
        if (i % 2 && stream.size() > 4) stream[4] |= 0xC0;  // start with internal nodes more often
        std::vector<uint8_t> dst(1 << 16);
        UnpackBoth(stream, dst);
    }
}

}  // namespace
}  // namespace qor
