// Huffman packer: frequency count, deterministic tree building and bit writing.
#include "qortool/huff_packer.h"

#include <array>
#include <queue>
#include <tuple>

#include "base/byte_writer.h"

namespace qortool {

namespace {

class BitWriter {
  public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Put(int bit) { PutBits(uint64_t(bit), 1); }
    void PutByte(uint8_t v) { PutBits(v, 8); }
    // The low n bits of v (n at most 56), most significant first.
    void PutBits(uint64_t v, int n) {
        m_wide = m_wide << n | (v & ((uint64_t(1) << n) - 1));
        m_wideUsed += n;
        while (m_wideUsed >= 8) {
            m_wideUsed -= 8;
            m_out.push_back(uint8_t(m_wide >> m_wideUsed));
        }
    }
    void Finish() {
        if (m_wideUsed) PutBits(0, 8 - m_wideUsed);
    }

  private:
    std::vector<uint8_t>& m_out;
    uint64_t m_wide = 0;
    int m_wideUsed = 0;  // bits of m_wide not yet written, below 8 between calls
};

struct Node {
    int child[2] = {-1, -1};  // node indices; -1 for a leaf
    int symbol = 0;
};

void WriteTree(const std::vector<Node>& nodes, int n, BitWriter& w) {
    if (nodes[n].child[0] < 0) {
        w.Put(0);
        w.PutByte(uint8_t(nodes[n].symbol));
        return;
    }
    w.Put(1);
    WriteTree(nodes, nodes[n].child[0], w);
    WriteTree(nodes, nodes[n].child[1], w);
}

// Codes may be far longer than a machine word with skewed frequencies (up to 255 bits), so each
// is kept as its bits.
void CollectCodes(const std::vector<Node>& nodes, int n, std::vector<uint8_t>& path,
                  std::array<std::vector<uint8_t>, 256>& codes) {
    if (nodes[n].child[0] < 0) {
        codes[nodes[n].symbol] = path;
        return;
    }
    for (int b = 0; b < 2; ++b) {
        path.push_back(uint8_t(b));
        CollectCodes(nodes, nodes[n].child[b], path, codes);
        path.pop_back();
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> HuffPack(std::span<const uint8_t> data) {
    if (data.size() > UINT32_MAX) return std::nullopt;
    std::array<uint64_t, 256> freq{};
    for (uint8_t b : data) ++freq[b];

    std::vector<Node> nodes;
    // (weight, order, node): the order makes every tie break the same way.
    using Item = std::tuple<uint64_t, int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
    for (int s = 0; s < 256; ++s) {
        if (!freq[s]) continue;
        nodes.push_back({{-1, -1}, s});
        heap.emplace(freq[s], s, int(nodes.size()) - 1);
    }
    if (nodes.empty()) nodes.push_back({{-1, -1}, 0});
    int order = 256;
    while (heap.size() > 1) {
        const auto [w0, o0, n0] = heap.top();
        heap.pop();
        const auto [w1, o1, n1] = heap.top();
        heap.pop();
        nodes.push_back({{n0, n1}, 0});
        heap.emplace(w0 + w1, order++, int(nodes.size()) - 1);
    }
    const int root = heap.empty() ? 0 : std::get<2>(heap.top());

    std::vector<uint8_t> out;
    qor::ByteWriter(out).U32(uint32_t(data.size()));
    BitWriter w(out);
    WriteTree(nodes, root, w);
    if (nodes[root].child[0] >= 0) {
        std::array<std::vector<uint8_t>, 256> codes;
        std::vector<uint8_t> path;
        CollectCodes(nodes, root, path, codes);
        // Codes that fit a word are written in one step, longer ones bit by bit.
        std::array<uint64_t, 256> word{};
        for (int s = 0; s < 256; ++s) {
            for (uint8_t bit : codes[s]) word[s] = word[s] << 1 | bit;
        }
        for (uint8_t b : data) {
            const size_t len = codes[b].size();
            if (len <= 56) {
                w.PutBits(word[b], int(len));
            } else {
                for (uint8_t bit : codes[b]) w.Put(bit);
            }
        }
    }
    w.Finish();
    return out;
}

}  // namespace qortool
