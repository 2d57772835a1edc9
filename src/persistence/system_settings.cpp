// The settings record's layout, its bounded reader, and the settings file at start and shutdown.
#include "persistence/system_settings.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "platform/error_box.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

constexpr size_t kFaceNameOffset = 0x34;
constexpr size_t kFaceNameField = 32;  // the longest name field: 31 bytes and the zero

// A stored field with the values it may take; a value outside them keeps the setting as it was.
struct Field {
    int32_t SystemSettings::*member;
    int32_t min, max;
};

// The fields before the face name, then those behind it, in the order of the record.
constexpr Field kFront[] = {
    {&SystemSettings::windowed, 0, 1},
    {&SystemSettings::windowedWidth, 0, 65535},
    {&SystemSettings::windowedHeight, 0, 65535},
    {&SystemSettings::musicOn, 0, 1},
    {&SystemSettings::voiceOn, 0, 1},
    {&SystemSettings::effectOn, 0, 1},
    {&SystemSettings::effectsOff, 0, 1},
    {&SystemSettings::musicVolume, 0, 100},
    {&SystemSettings::voiceVolume, 0, 100},
    {&SystemSettings::effectVolume, 0, 100},
    {&SystemSettings::textSpeed, 0, 4},
    {&SystemSettings::antiAlias, 0, 1},
    {&SystemSettings::skipReadOnly, 0, 1},
};
constexpr Field kBack[] = {
    {&SystemSettings::fontSize, 1, 256},
    {&SystemSettings::fadeMusic, 0, 1},
    {&SystemSettings::lowerMusicDuringVoice, 0, 1},
    {&SystemSettings::stopVoiceOnClick, 0, 1},
    {&SystemSettings::voiceGroups, 0, 3},
    {&SystemSettings::autoAdvance, 0, 1},
    {&SystemSettings::autoCharWaitMs, 0, 1000},
    {&SystemSettings::autoAddedWaitS, 0, 10},
    {&SystemSettings::autoMinWaitS, 0, 100},
    {&SystemSettings::noWaitWithoutVoice, 0, 1},
    {&SystemSettings::windowOpacity, 0, 100},
    {&SystemSettings::fullScreenMethod, 0, 1},
    {&SystemSettings::cursorMovement, 0, 1},
};
static_assert(sizeof(kFront) / sizeof(Field) * 4 == kFaceNameOffset);

// The face name as the record keeps it.
std::string_view StoredFaceName(std::string_view s) {
    return platform::FitSjis(s, kMaxFaceNameBytes);
}

// The face-name field: the name, its zero and the padding to whole words.
size_t FaceNameFieldBytes(size_t nameBytes) {
    return (nameBytes + 4) / 4 * 4;
}

// Reads one word into `value` when it is there and inside [min, max].
void ReadField(ByteReader& r, int32_t& value, int32_t min, int32_t max) {
    const int32_t v = r.I32();
    if (r.Ok() && v >= min && v <= max) value = v;
}

}  // namespace

std::vector<uint8_t> EncodeSystemSettings(const SystemSettings& s) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const Field& f : kFront) w.I32(s.*f.member);
    const std::string_view name = StoredFaceName(s.faceName);
    w.Text(name);
    w.PadTo(kFaceNameOffset + FaceNameFieldBytes(name.size()));
    for (const Field& f : kBack) w.I32(s.*f.member);
    for (int32_t v : s.characterVolume) w.I32(v);
    for (int32_t v : s.characterOn) w.I32(v);
    w.PadTo(kSettingsRecordBytes);
    return out;
}

void DecodeSystemSettings(std::span<const uint8_t> bytes, SystemSettings& s) {
    ByteReader r(bytes.first(std::min(bytes.size(), kSettingsRecordBytes)));
    for (const Field& f : kFront) ReadField(r, s.*f.member, f.min, f.max);
    // The name ends at its zero, which lies within the 32-byte field; without it neither the name
    // nor the place of the fields behind it is known.
    const size_t fieldEnd = std::min(r.Size(), kFaceNameOffset + kFaceNameField);
    if (fieldEnd <= kFaceNameOffset) return;
    const std::span<const uint8_t> field =
        bytes.subspan(kFaceNameOffset, fieldEnd - kFaceNameOffset);
    const auto zero = std::find(field.begin(), field.end(), uint8_t{0});
    if (zero == field.end()) return;
    const std::string name(field.begin(), zero);
    s.faceName = StoredFaceName(name);
    r.Seek(kFaceNameOffset + FaceNameFieldBytes(name.size()));
    for (const Field& f : kBack) ReadField(r, s.*f.member, f.min, f.max);
    for (int32_t& v : s.characterVolume) ReadField(r, v, 0, 100);
    for (int32_t& v : s.characterOn) ReadField(r, v, 0, 1);
}

std::string SystemSettingsPath(const std::string& gameDir) {
    return platform::GamePath(gameDir, "save/system.dat");
}

bool LoadSystemSettings(platform::Platform& platform, const std::string& gameDir,
                        SystemSettings& s) {
    const std::string path = SystemSettingsPath(gameDir);
    bool created = false;
    const auto lock = platform::FileLock::Acquire(path, &created);
    if (lock && !created) {
        DecodeSystemSettings(lock->ReadStart(kSettingsRecordBytes), s);
        return true;
    }
    if (lock) {
        // The first start: the defaults, in windowed mode at the desktop's own size.
        SystemSettings defaults;
        const Rect desktop = platform.video().DesktopSize();
        defaults.windowedWidth = desktop.width;
        defaults.windowedHeight = desktop.height;
        defaults.voiceGroups = s.voiceGroups | 3;
        if (platform::WriteFileAtomic(path, EncodeSystemSettings(defaults))) {
            s = defaults;
            return true;
        }
        platform::RemoveFile(path);
    }
    ShowMessage(platform, Sjis("エラー"), Sjis("システム情報のロードに失敗しました。"));
    return false;
}

bool SaveSystemSettings(platform::Platform& platform, const std::string& gameDir,
                        const SystemSettings& s) {
    const std::string path = SystemSettingsPath(gameDir);
    bool created = false;
    const auto lock = platform::FileLock::Acquire(path, &created);
    if (lock && platform::WriteFileAtomic(path, EncodeSystemSettings(s))) return true;
    if (lock && created) platform::RemoveFile(path);
    ShowMessage(platform, Sjis("確認"), Sjis("システム情報のセーブに失敗しました。"));
    return false;
}

}  // namespace qor
