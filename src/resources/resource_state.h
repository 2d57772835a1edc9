// The program-wide resource state: the five archives, the Huffman decoder and the two load buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resources/arc.h"
#include "resources/huffman.h"

namespace qor {

// Every loader passes file contents through these: it reads into one and, when the data are
// packed, unpacks into the other. Nothing is kept from one load to the next.
struct LoadBuffers {
    static constexpr size_t kLargeSize = 61'442'048;
    static constexpr size_t kSmallSize = 4'194'304;

    std::vector<uint8_t> large;
    std::vector<uint8_t> small;

    void Allocate() {
        large.assign(kLargeSize, 0);
        small.assign(kSmallSize, 0);
    }
};

// The archives' file names in the game folder.
inline constexpr const char* kPictureArchive = "GRP.AOS";
inline constexpr const char* kScriptArchive = "SCR.AOS";
inline constexpr const char* kVoiceArchive = "CV.AOS";
inline constexpr const char* kMusicArchive = "BGM.AOS";
inline constexpr const char* kEffectArchive = "SE.AOS";

struct ResourceState {
    CArc grpArc, scrArc, cvArc, bgmArc, seArc;

    // The pointers loaders reach the archives through. A missing archive still has its pointer
    // set: its searches just find nothing. The voice pointer is the hand-over between the main
    // thread, which reopens the voice file while the pointer is clear, and the voice stream's
    // worker, which closes the file and clears it.
    CArc* pictures = nullptr;
    CArc* scripts = nullptr;
    std::atomic<CArc*> voices = nullptr;
    CArc* music = nullptr;
    CArc* effects = nullptr;

    CHuffman huffman;
    LoadBuffers buffers;

    // Opens the archives in the order pictures, scripts, voices, music, effects from the game
    // folder (any letter case of their file names). The voice file is closed again at once and its
    // pointer left clear; its directory stays for a later Reopen.
    void OpenArchives(const std::string& gameDir);
};

// Why the archive `file` of the game folder is not open, for a message (Shift-JIS):
// "KIND FILE が見つかりません。" or "KIND FILE を読み込めません。", and its path on the next line.
std::string ArchiveProblem(const std::string& gameDir, std::string_view kindUtf8, const char* file);

}  // namespace qor
