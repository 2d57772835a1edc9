// Fuzz target: the archive reader opening and reading an arbitrary file.
#include "resources/arc.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Writes the input to a temporary file, opens it as an archive and drives size lookup, reading,
// seeking, name search and reopening; no result is checked, so a crash or sanitizer report is what
// fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() /
         ("qor-fuzz-arc-" + std::to_string(std::random_device()()) + ".AOS"))
            .string();
    {
        // The enclosing block closes the stream, so the bytes are on disk before Open reads them.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    qor::CArc arc;
    if (arc.Open(path, 0)) {
        std::vector<uint8_t> buf(1 << 16);
        // The cap keeps one input quick however many entries it claims.
        const uint32_t n = std::min<uint32_t>(arc.EntryCount(), 64);
        for (uint32_t i = 0; i < n; ++i) {
            const std::string name = arc.EntryAt(i).name;
            arc.EntrySize(name);
            arc.ReadEntry(name, buf);
            if (arc.SeekEntry(name)) arc.Read(buf.data(), 100);
        }
        arc.Find("START.SCR");
        arc.Close();
        arc.Reopen();
        arc.Find("a");
    }
    std::remove(path.c_str());
    return 0;
}
