// What the sound commands need from the subsystems above and beside them: the text settings, the
// read marks, the talking sprites and the script variables "bgm" and "cv". The application
// wires the real subsystems in; the defaults here keep the variables in memory.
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
    virtual int TextSpeed() { return 1; }
    // The skip setting says "skip read text only".
    virtual bool SkipReadOnly() { return false; }
    // The current script line is not behind the furthest line read in its block by more than one.
    virtual bool CurrentLineIsNew() { return true; }
    virtual void MarkCurrentLineRead() {}

    // Whether a shown sprite of the talking kind exists.
    virtual bool AnyTalkingSprite() { return false; }
    // Sets the running flag of the talking sequences of each shown talking sprite whose name
    // begins with `spritePrefix` (ASCII case ignored) not followed by a digit.
    virtual void StartTalking(std::string_view spritePrefix) {}
    // Clears them on every shown talking sprite.
    virtual void StopTalking() {}

    // The script variable "bgm": a string, an integer, or missing.
    enum class VarKind { Missing, Integer, String };
    virtual VarKind BgmKind() { return m_bgmKind; }
    virtual std::string BgmString() { return m_bgm; }
    virtual void SetBgmString(std::string_view v) {
        m_bgmKind = VarKind::String;
        m_bgm = std::string(v);
    }
    virtual void SetBgmInteger(int32_t v) {
        m_bgmKind = VarKind::Integer;
        m_bgmInt = v;
    }
    // The script variable "cv": the prefix message text puts before its voice numbers.
    virtual std::optional<std::string> Cv() { return m_cv; }
    virtual void SetCv(std::string_view v) { m_cv = std::string(v); }

  private:
    VarKind m_bgmKind = VarKind::Missing;
    std::string m_bgm;
    int32_t m_bgmInt = 0;
    std::optional<std::string> m_cv;
};

}  // namespace qor
