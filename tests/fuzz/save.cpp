// Fuzz target: the saved-game reader on arbitrary bytes. Whatever it reads (the whole file or the
// records before the damage) is written again and must read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "persistence/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qor::SaveReadResult first = qor::DecodeSaveFile(std::span(data, size));
    if (first.error) (void)first.error->Describe();
    const qor::EncodedSaveFile written = qor::EncodeSaveFile(first.save);
    const qor::SaveReadResult again = qor::DecodeSaveFile(written.bytes);
    if (!again.ok()) {
        std::fprintf(stderr, "written records do not read back: %s\n",
                     again.error->Describe().c_str());
        std::abort();
    }
    if (!(again.save == first.save)) {
        std::fprintf(stderr, "written records read back different\n");
        std::abort();
    }
    if (!written.notes.empty()) {
        std::fprintf(stderr, "records read from a file cannot be written as they are: %s\n",
                     written.notes.front().c_str());
        std::abort();
    }
    return 0;
}
