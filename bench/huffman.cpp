// Unpacking speed: the table decoder against the plain tree walk, with zlib's inflate of the same
// data as a peer for what a resource decompressor should manage.
#include "resources/huffman.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "qortool/huff_packer.h"

namespace {

// Script-like text: lines of words drawn with skewed frequencies, about 1 MiB.
const std::vector<uint8_t>& Sample() {
    // Built once, on the first call, from a fixed seed, so the decoders and zlib all work on the
    // same bytes.
    static const std::vector<uint8_t> data = [] {
        std::mt19937 rng(42);
        std::vector<std::string> words;
        for (int i = 0; i < 400; ++i) {
            std::string w;
            const int len = 2 + int(rng() % 7);
            // Words have 2 to 8 letters. The geometric draw favours the start of the alphabet, and
            // the cap at 25 keeps its long tail from running past 'z'.
            for (int k = 0; k < len; ++k)
                w += char('a' + std::min<int>(25, std::geometric_distribution<int>(0.2)(rng)));
            words.push_back(w);
        }
        // The mean draw is 0.98 / 0.02 = 49, so the early words of the 400 dominate; draws beyond
        // the list fall on the last word.
        std::geometric_distribution<int> pick(0.02);
        std::vector<uint8_t> out;
        // The size is checked before a word is added, so the text can pass 1 MiB by at most 8
        // bytes: 8 letters and a separator after 1,048,575.
        while (out.size() < (1u << 20)) {
            const std::string& w = words[std::min<size_t>(words.size() - 1, size_t(pick(rng)))];
            out.insert(out.end(), w.begin(), w.end());
            out.push_back(rng() % 12 == 0 ? '\n' : ' ');
        }
        return out;
    }();
    return data;
}

void Decode(benchmark::State& state, bool table) {
    // Packing happens before the loop and is not timed; the output buffer has exactly the original
    // size, which the returned count is checked against.
    const auto packed = *qortool::HuffPack(Sample());
    std::vector<uint8_t> out(Sample().size());
    qor::CHuffman huffman;
    for (auto _ : state) {
        const int64_t n = table ? huffman.Unpack(packed, out) : huffman.UnpackTreeWalk(packed, out);
        if (n != int64_t(out.size())) state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    // Speed is counted in unpacked bytes, so it compares directly with zlib although the packed
    // sizes differ. The ratio is packed over unpacked, so smaller is tighter.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["ratio"] = double(packed.size()) / double(out.size());
}

void BM_HuffmanTable(benchmark::State& state) {
    Decode(state, true);
}
void BM_HuffmanTreeWalk(benchmark::State& state) {
    Decode(state, false);
}

void BM_ZlibInflate(benchmark::State& state) {
    const auto& data = Sample();
    // compressBound gives the worst case, so compress2 cannot run out of room. It replaces
    // packedSize with the real length, to which the buffer is then cut.
    uLongf packedSize = compressBound(uLong(data.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        // uncompress reads n as the room available and overwrites it with the bytes written, so it
        // is set afresh for the next call.
        uLongf n = uLongf(out.size());
        if (uncompress(out.data(), &n, packed.data(), uLong(packed.size())) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["ratio"] = double(packed.size()) / double(out.size());
}

BENCHMARK(BM_HuffmanTable);
BENCHMARK(BM_HuffmanTreeWalk);
BENCHMARK(BM_ZlibInflate);

}  // namespace

BENCHMARK_MAIN();
