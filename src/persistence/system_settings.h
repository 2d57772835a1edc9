// The player's settings ("system.dat"): display mode, sound switches and volumes, text speed and
// font, skipping, automatic advance, cursor movement, window opacity and the per-character voices,
// with their defaults, and the settings file they are kept in between runs. The engine owns one
// and hands each value to the layer that reads it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qor {

struct SystemSettings {
    int32_t windowed = 1;
    int32_t windowedWidth = 0, windowedHeight = 0;  // 0: the desktop's own size
    int32_t musicOn = 1, voiceOn = 1, effectOn = 1;
    int32_t effectsOff = 0;  // 1: screen effects end at once
    // Volume values: 0 loudest, 100 silent.
    int32_t musicVolume = 70, voiceVolume = 0, effectVolume = 35;
    int32_t textSpeed = 3;  // 0 slow, 1 normal, 2 fast, 3 instant, 4 a page at once
    int32_t antiAlias = 1;
    int32_t skipReadOnly = 1;
    std::string faceName = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
    int32_t fontSize = 20;
    int32_t fadeMusic = 1;
    int32_t lowerMusicDuringVoice = 1;
    int32_t stopVoiceOnClick = 0;
    int32_t voiceGroups = 3;  // bit 0 male, bit 1 female
    int32_t autoAdvance = 0;
    int32_t autoCharWaitMs = 50, autoAddedWaitS = 1, autoMinWaitS = 0;
    int32_t noWaitWithoutVoice = 0;
    int32_t windowOpacity = 70;    // percent
    int32_t fullScreenMethod = 0;  // 0 resolution change, 1 scaled
    int32_t cursorMovement = 0;
    std::array<int32_t, 128> characterVolume{};
    std::array<int32_t, 128> characterOn = AllOn();

  private:
    static constexpr std::array<int32_t, 128> AllOn() {
        std::array<int32_t, 128> a{};
        for (int32_t& v : a) v = 1;
        return a;
    }
};

// The file holds one record of exactly this many bytes; a face name keeps at most 31 bytes.
inline constexpr size_t kSettingsRecordBytes = 1292;
inline constexpr size_t kMaxFaceNameBytes = 31;

// The whole record: the face name in a field of 4n bytes (n = (length + 4) / 4) that moves the
// fields behind it, zeros after the last field.
std::vector<uint8_t> EncodeSystemSettings(const SystemSettings& s);
// Takes the fields the bytes hold over `s` (only the record's own bytes are looked at). A field
// that the bytes end inside, or whose value lies outside its range, keeps the value `s` had; a
// face name without its zero within its 32 bytes keeps the old name and everything behind it.
void DecodeSystemSettings(std::span<const uint8_t> bytes, SystemSettings& s);

std::string SystemSettingsPath(const std::string& gameDir);
// Reads the settings file once at start; on the first start writes the defaults, the windowed
// resolution being the desktop's. A file that cannot be locked or made shows "システム情報の
// ロードに失敗しました。" and leaves `s` as it was; false then.
bool LoadSystemSettings(platform::Platform& platform, const std::string& gameDir,
                        SystemSettings& s);
// Writes the whole record (a temporary file renamed over the old one, under the file's lock); a
// failure shows "システム情報のセーブに失敗しました。" and leaves the old file as it was.
bool SaveSystemSettings(platform::Platform& platform, const std::string& gameDir,
                        const SystemSettings& s);

}  // namespace qor
