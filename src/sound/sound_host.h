// What the sound commands need from the subsystems above and beside them: the text settings, the
// read marks, the talking sprites and the script variables "bgm" and "cv". The engine implements
// it over the real subsystems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// The voice prefix tables and the lip-sync pair: game data of the shipped scenario.
struct VoicePrefix {
    std::string prefix;  // two or three ASCII letters
    int sliderId = 0;    // the character's controls in the sound dialog
    int switchId = 0;
    std::string label;  // Shift-JIS: the character's name beside them
};

struct VoiceTables {
    std::vector<VoicePrefix> male;    // one entry
    std::vector<VoicePrefix> female;  // eight entries
    std::string lipSyncVoicePrefix;   // voices whose name begins with it move the mouth of
    std::string lipSyncSprite;        // the sprites whose name begins with this
};

VoiceTables DefaultVoiceTables();

class ISoundHost {
  public:
    virtual ~ISoundHost() = default;

    // Text speed setting: 0 slow .. 3 instant, 4 a page at a time.
    virtual int TextSpeed() = 0;
    // The skip setting says "skip read text only".
    virtual bool SkipReadOnly() = 0;
    // The current script line is not behind the furthest line read in its block by more than one.
    virtual bool CurrentLineIsNew() = 0;
    virtual void MarkCurrentLineRead() = 0;

    // Whether a shown sprite of the talking kind exists.
    virtual bool AnyTalkingSprite() = 0;
    // Sets the running flag of the talking sequences of each shown talking sprite whose name
    // begins with `spritePrefix` (ASCII case ignored) not followed by a digit.
    virtual void StartTalking(std::string_view spritePrefix) = 0;
    // Clears them on every shown talking sprite.
    virtual void StopTalking() = 0;

    // The script variable "bgm": a string, an integer, or missing.
    enum class VarKind { Missing, Integer, String };
    virtual VarKind BgmKind() = 0;
    virtual std::string BgmString() = 0;
    virtual void SetBgmString(std::string_view v) = 0;
    virtual void SetBgmInteger(int32_t v) = 0;
    // The script variable "cv": the prefix message text puts before its voice numbers; nullopt
    // while it does not exist. Setting it creates it.
    virtual std::optional<std::string> Cv() = 0;
    virtual void SetCv(std::string_view v) = 0;
};

}  // namespace qor
