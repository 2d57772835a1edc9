// The two files that keep what belongs to the player rather than to one saved game: the global
// variables ("save/global.dat") and the read marks ("save/readal.dat").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/named_value.h"
#include "platform/platform.h"

namespace qor {

// Global variable names are stored with each byte shifted down by this constant (the values are
// stored plainly); the reader shifts them back.
inline constexpr uint8_t kGlobalNameScramble = 0x4B;

std::vector<uint8_t> EncodeGlobals(const NamedValueList& globals);
// The list the bytes hold; reading stops at the end tag or at the end of the bytes, and at a
// record it cannot read.
NamedValueList DecodeGlobals(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeReadMarks(const NamedValueList& marks);
NamedValueList DecodeReadMarks(std::span<const uint8_t> bytes);

// File operations on a game folder. A failure shows the operation's message and leaves the list
// in memory (and the file on disk) as it was; a missing file at load is created.
bool SaveGlobals(platform::Platform& platform, const std::string& gameDir,
                 const NamedValueList& globals);
bool LoadGlobals(platform::Platform& platform, const std::string& gameDir, NamedValueList& globals);
bool SaveReadMarks(platform::Platform& platform, const std::string& gameDir,
                   const NamedValueList& marks);
bool LoadReadMarks(platform::Platform& platform, const std::string& gameDir, NamedValueList& marks);

std::string GlobalsPath(const std::string& gameDir);
std::string ReadMarksPath(const std::string& gameDir);

}  // namespace qor
