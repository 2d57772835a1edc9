// Sound requests, channel memory, fades, ducking, sound ends, voices, group switches and commands.
#include "sound/sound_channels.h"

#include <algorithm>

#include "base/ascii.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"
#include "sound/volume.h"

namespace qor {

namespace {

// Turns script commands, option switches and saved state into sounds on the mixer's slots.
// Commands funnel into SoundRequest, which sets the channel's mode, checks the option switches and
// has the lookup open the file on a slot. Names and modes of music, ambience and effects stay in
// m_memory, from which OnSoundEnd repeats looping sounds and Save and Load carry them between
// games. SoundFrameStep has to run regularly, since it moves fades along, lowers music under a
// voice and ends the fade wait. Script waits are shared through m_frame.waitState, so a wait is
// released only while it is still the sound's own.
constexpr int kUnclassifiedVoice = 127;
constexpr int kEffectSlots = 16;
constexpr int32_t kDefaultFadeMs = 1200;
constexpr size_t kLastVoiceNameMax = 19;

// An empty prefix (an unset table entry) matches no voice.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && AsciiStartsWithNoCase(s, prefix);
}

}  // namespace

VoiceTables DefaultVoiceTables() {
    VoiceTables t;
    // The demo game's cast: Minato, then Koharu, Rin and five more; the last two share the
    // controls of the first and the fourth.
    t.male = {{"min", 1101, 1201}};
    // A position in this list is the index ClassifyVoice returns and SoundRequest uses for
    // characterVolume and characterOn, so reordering entries gives characters each other's
    // settings.
    t.female = {{"koh", 1102, 1202}, {"rin", 1103, 1203}, {"sa", 1104, 1204},  {"yu", 1105, 1205},
                {"mi", 1106, 1206},  {"na", 1107, 1207},  {"kha", 1102, 1202}, {"yuk", 1105, 1205}};
    t.lipSyncVoicePrefix = "koh";
    t.lipSyncSprite = "ko";
    return t;
}

SoundChannels::SoundChannels(platform::Platform& platform, SoundSettings& settings,
                             SoundManager& manager, SoundLookup& lookup, FrameControl& frame,
                             ISoundHost& host)
    : m_platform(platform),
      m_settings(settings),
      m_manager(manager),
      m_lookup(lookup),
      m_frame(frame),
      m_host(host),
      m_tables(DefaultVoiceTables()) {
    // The manager receives the addresses of these modes, not their values. Later changes in
    // SoundRequest or Load therefore reach it without another call, and m_memory has to stay at
    // the same address while the manager uses them.
    m_manager.SetLoopMode(kSlotBgm, &m_memory.bgmMode);
    m_manager.SetLoopMode(kSlotEnv, &m_memory.envMode);
    m_manager.SetLoopMode(kSlotFirstEffect, &m_memory.seMode);
}

bool SoundChannels::Skipping() const {
    return IsSkipping(m_frame.textAdvanceMode);
}

bool SoundChannels::TextShownNormally() const {
    const int s = m_frame.textAdvanceMode;
    return (s == 1 || s == 2) && m_host.TextSpeed() != 4;
}

// Closing the archive depends on the slot having been active, stopping the mouth on endPosted.
// That is why StopChannelSlot and SoundRequest set endPosted on the voice slot before they stop
// it.
void SoundChannels::VoiceStopped(bool wasActive, bool endPosted) {
    // The voice archive's file is released with the voice that read it.
    if (wasActive && m_lookup.archives.voice) {
        m_lookup.archives.voice->Close();
        m_lookup.archives.voice = nullptr;
    }
    if (endPosted) LipSyncStop();
}

// Male prefixes are tried before female ones and the first match wins. A female voice gets its
// list position and a male one firstMaleIndex plus its position, so with firstMaleIndex at 10 the
// first male entry would give 10 and the third female entry 2. A name that matches nothing gives
// 127.
int SoundChannels::ClassifyVoice(std::string_view oggName) const {
    for (size_t i = 0; i < m_tables.male.size(); ++i)
        if (StartsWithNoCase(oggName, m_tables.male[i].prefix))
            return m_lipSync.firstMaleIndex + static_cast<int>(i);
    for (size_t i = 0; i < m_tables.female.size(); ++i)
        if (StartsWithNoCase(oggName, m_tables.female[i].prefix)) return static_cast<int>(i);
    return kUnclassifiedVoice;
}

// Returns 1 when the request was dealt with, which includes a sound left silent because its group,
// voice group or character is switched off. 0 means an unknown channel or a file that could not be
// opened.
int SoundChannels::SoundRequest(std::string_view channel, std::string_view name, int mode,
                                int index) {
    int slot;
    if (channel == "bgm") {
        if (m_manager.Slot(kSlotBgm).Active()) m_manager.StopSlot(kSlotBgm);
        // Stored modes differ from the argument: a nonzero argument means once and is stored as 1,
        // while 0 means repeat and is stored as 2. OnSoundEnd tests for 2 and passes 0 again to
        // keep the loop going.
        m_memory.bgmMode = mode != 0 ? 1 : 2;
        if (!m_settings.musicOn) {
            m_memory.bgmName = std::string(name);
            return 1;
        }
        slot = kSlotBgm;
    } else if (channel == "env") {
        if (m_manager.Slot(kSlotEnv).Active()) m_manager.StopSlot(kSlotEnv);
        m_memory.envMode = mode != 0 ? 1 : 2;
        if (!m_settings.effectOn) {
            // The name is kept although nothing plays, so that SetEffectsOn can start a looping
            // ambience when effects are switched back on.
            m_memory.envName = std::string(name);
            return 1;
        }
        slot = kSlotEnv;
    } else if (channel == "cv") {
        if (!m_settings.voiceOn) return 1;
        slot = kSlotVoice;
    } else if (channel == "se") {
        // An index outside the range is clamped, so 20 plays on the last effect slot. The effect
        // slots share one seMode and one seName, and the loop and wait handling here looks at the
        // first slot only.
        index = std::clamp(index, 0, kEffectSlots - 1);
        if (m_manager.Slot(kSlotFirstEffect + index).Active())
            StopChannelSlot(kSlotFirstEffect + index);
        if (mode == 0) {
            m_memory.seMode = 1;
        } else if (mode == 1) {
            // Runs while seMode still holds the previous value, because StopChannelSlot needs it
            // to tell whether the script is waiting for the old effect. A waited-for effect then
            // goes to slot index 0, the one whose end releases the wait. Argument 1 is stored as
            // 3, argument 0 as 1, and 2 stays 2.
            StopAllEffects();
            index = 0;
            m_memory.seMode = 3;
        } else if (mode == 2) {
            m_memory.seMode = 2;
        }
        if (!m_settings.effectOn) return 1;
        slot = kSlotFirstEffect + index;
    } else {
        ShowDebugMessage(m_platform, Sjis("サウンドのディレクトリ指定が間違っています。"));
        return 0;
    }

    // The name may be a view into m_memory itself, as when OnSoundEnd or Load repeats a remembered
    // sound, so the remembered name must not change before this line has used it.
    const SoundNames names = FormSoundNames(m_platform, name);
    if (slot == kSlotVoice) {
        const int vi = ClassifyVoice(names.ogg);
        const bool male = vi >= m_lipSync.firstMaleIndex && vi != kUnclassifiedVoice;
        const bool female = vi < m_lipSync.firstMaleIndex;
        // Bit 0 of voiceGroups admits male voices and bit 1 female ones, so a value of 1 plays
        // male voices only. An unclassified voice counts as neither as long as firstMaleIndex is
        // at most 127, and then passes this test.
        if ((male && !(m_settings.voiceGroups & 1)) || (female && !(m_settings.voiceGroups & 2)))
            return 1;
        m_voiceIndex = vi;
        m_manager.SetCharacterVolume(m_settings.characterVolume[vi]);
        // This return and the group test come before the playing voice is stopped, so a line by a
        // switched-off character does not cut off the voice before it.
        if (!m_settings.characterOn[vi]) return 1;
        if (m_manager.Slot(kSlotVoice).Active()) {
            m_manager.Slot(kSlotVoice).endPosted = 1;  // so the talking animation stops
            m_manager.StopSlot(kSlotVoice);
        }
        // Has to follow the stop above: VoiceStopped closes the archive and clears this pointer,
        // which would otherwise take the file away from the new voice. When the reopen fails the
        // pointer stays null.
        if (!m_lookup.archives.voice && m_voiceArchive && m_voiceArchive->Reopen())
            m_lookup.archives.voice = m_voiceArchive;
        // The timing data is looked for only when some sprite can talk. In the backlog it is still
        // loaded, but the mouth animation is not started.
        if (m_host.AnyTalkingSprite() && m_lookup.LoadLipSync(names, m_lipSync) &&
            m_frame.waitState != kWaitBacklog)
            LipSyncStart(names.cog);
    }

    const LookupResult r = m_lookup.OpenSoundFile(channel, slot, names);
    if (!r.ok) return 0;
    // A fade still running on this slot belongs to the previous sound. Left set, it would turn the
    // new one down and stop it when its time ran out.
    if (m_manager.Slot(slot).Active()) m_fades[slot].flag = 0;
    if (!r.found.empty()) {
        if (slot == kSlotBgm)
            m_memory.bgmName = r.found;
        else if (slot == kSlotEnv)
            m_memory.envName = r.found;
        else if (slot >= kSlotFirstEffect)
            m_memory.seName = r.found;
    }
    // The script waits only if the effect really started; otherwise no end would come to release
    // the wait.
    if (slot == kSlotFirstEffect && m_memory.seMode == 3 && m_manager.Slot(slot).Active())
        m_frame.waitState = kWaitEffect;
    return 1;
}

void SoundChannels::ReleaseEffectWait() {
    // Only the effect's own wait is released: the script may have moved on to another wait (a
    // click) meanwhile, which the end of the effect must not cut short.
    if (m_frame.waitState == kWaitEffect) m_frame.waitState = kWaitNone;
}

// Stops a slot together with what depends on it: the voice gets endPosted so its mouth animation
// ends, and a waited-for effect releases the script. A plain StopSlot on the manager does neither
// of these first.
void SoundChannels::StopChannelSlot(int slot) {
    if (slot == kSlotVoice) {
        if (m_manager.Slot(kSlotVoice).Active()) m_manager.Slot(kSlotVoice).endPosted = 1;
    } else if (slot == kSlotFirstEffect) {
        if (m_memory.seMode == 3 && m_manager.Slot(slot).Active()) ReleaseEffectWait();
    }
    m_manager.StopSlot(slot);
}

void SoundChannels::StopAllEffects() {
    for (int s = kSlotFirstEffect; s < kSlotCount; ++s) StopChannelSlot(s);
}

void SoundChannels::OnSoundEnd(int slot, uint32_t generation) {
    if (slot < 0 || slot >= kSlotCount) return;
    SoundSlot& s = m_manager.Slot(slot);
    // An end notice can arrive after the slot was stopped or given another sound. The generation
    // ties the notice to the sound it was sent for, so a late one cannot stop or repeat the newer
    // sound.
    if (!s.Active() || s.generation != generation) return;
    if (s.endPosted == 1) {
        m_manager.StopSlot(slot);
        if (slot == kSlotFirstEffect) {
            if (m_memory.seMode == 3) {
                ReleaseEffectWait();
                // Mode 3 plays once, so nothing is repeated after the wait is released.
                return;
            }
            if (m_memory.seMode == 2) {
                SoundRequest("se", m_memory.seName, 2, 0);
                return;
            }
        }
    }
    // Repeating goes through SoundRequest, so the option switches are checked again and a loop
    // does not restart once its group is off.
    if (slot == kSlotBgm && m_memory.bgmMode == 2)
        SoundRequest("bgm", m_memory.bgmName, 0, 0);
    else if (slot == kSlotEnv && m_memory.envMode == 2)
        SoundRequest("env", m_memory.envName, 0, 0);
    else if (slot == kSlotFirstEffect && m_memory.seMode == 2)
        SoundRequest("se", m_memory.seName, 2, 0);
}

// Only music, ambience and the first effect slot have something to forget; for other slots this
// does nothing.
void SoundChannels::ForgetChannel(int slot) {
    if (slot == kSlotBgm) {
        m_memory.bgmMode = 0;
        m_memory.bgmName.clear();
    } else if (slot == kSlotEnv) {
        m_memory.envMode = 0;
        m_memory.envName.clear();
    } else if (slot == kSlotFirstEffect) {
        m_memory.seMode = 0;
        m_memory.seName.clear();
    }
}

// Music is left alone while reservedWord is nonzero or no name is remembered. A fade needs the
// group and the fade option on, no immediate request and no skipping. It only records its start
// here and makes the script wait; SoundFrameStep does the rest, including forgetting the channel.
void SoundChannels::FadeOrStop(int slot, int immediate, int timeMs) {
    if (slot == kSlotBgm && (m_memory.reservedWord != 0 || m_memory.bgmName.empty())) return;
    const bool groupOn = slot == kSlotBgm ? m_settings.musicOn : m_settings.effectOn;
    if (groupOn && m_settings.fadeMusic && immediate == 0 && !Skipping()) {
        FadeRecord& f = m_fades[slot];
        f.flag = 1;
        // Volumes here count attenuation, with 100 as the quiet end, so a fade climbs from the
        // base volume to 100. With a base of 20 the range is 80.
        f.range = 100 - m_manager.BaseVolume(slot);
        f.duration = timeMs != 0 ? timeMs : kDefaultFadeMs;
        f.start = m_platform.clock().NowMs();
        m_frame.waitState = kWaitSoundFade;
        return;
    }
    ForgetChannel(slot);
    m_manager.StopSlot(slot);
}

void SoundChannels::SoundFrameStep() {
    const uint32_t now = m_platform.clock().NowMs();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        FadeRecord& f = m_fades[slot];
        if (!f.flag) continue;
        // Subtracting unsigned values keeps the elapsed time right when the millisecond counter
        // wraps: a start of 0xFFFFFFF0 and a now of 0x10 give 32.
        const int64_t elapsed = static_cast<int32_t>(now - f.start);
        if (elapsed < f.duration) {
            // With a base of 20, a range of 80 and 1200 ms, the value after 600 ms is 80 * 600 /
            // 1200 + 20 = 60. The 64-bit product keeps long fades from overflowing.
            const int64_t v = std::min<int64_t>(
                100, f.range * elapsed / std::max(1, f.duration) + m_manager.BaseVolume(slot));
            m_manager.SetSlotVolume(static_cast<int32_t>(v), slot);
        } else {
            ForgetChannel(slot);
            StopChannelSlot(slot);
            f.flag = 0;
            // A load or a return to the title during the fade set a wait of its own.
            if (m_frame.waitState == kWaitSoundFade) m_frame.waitState = kWaitNone;
        }
    }
    if (m_settings.lowerMusicDuringVoice) {
        if (m_manager.Slot(kSlotVoice).Active()) {
            // Keeps a quarter of the remaining loudness: a music volume of 20 becomes 100 - 80 / 4
            // = 80, and 100 stays 100. Comparing on each step also catches music that starts in
            // the middle of a voice.
            const int32_t t0 = 100 - (100 - m_settings.musicVolume) / 4;
            const int32_t t1 = 100 - (100 - m_settings.effectVolume) / 4;
            if (m_manager.Slot(kSlotBgm).volume != t0) m_manager.SetSlotVolume(t0, kSlotBgm);
            if (m_manager.Slot(kSlotEnv).volume != t1) m_manager.SetSlotVolume(t1, kSlotEnv);
        } else {
            for (int slot : {kSlotBgm, kSlotEnv}) {
                const int32_t g = m_manager.BaseVolume(slot);
                // A fading slot is skipped, since putting back its base volume would undo the fade
                // on each step.
                if (!m_fades[slot].flag && m_manager.Slot(slot).volume != g)
                    m_manager.SetSlotVolume(g, slot);
            }
        }
    }
    m_manager.ShowPendingMessages();
}

void SoundChannels::VoiceStopOnClick() {
    if (m_settings.stopVoiceOnClick) StopChannelSlot(kSlotVoice);
}

void SoundChannels::LipSyncStart(std::string_view name) {
    if (StartsWithNoCase(name, m_tables.lipSyncVoicePrefix))
        m_host.StartTalking(m_tables.lipSyncSprite);
    // Set even when the prefix does not match, because Current hands out the timeline for any
    // voice with loaded timing, and its spans count from this moment.
    m_lipSync.timeline.voiceStartMs = m_platform.clock().NowMs();
}

void SoundChannels::LipSyncStop() {
    m_host.StopTalking();
}

const LipSyncTimeline* SoundChannels::Current() {
    return m_lipSync.loaded && m_manager.Slot(kSlotVoice).Active() ? &m_lipSync.timeline : nullptr;
}

// ---- commands ----

void SoundChannels::CmdCv(std::string_view prefix) {
    m_host.SetCv(prefix);
}

void SoundChannels::CmdBgmOn(std::string_view name, int once) {
    const std::string& cur = m_memory.bgmName;
    // The remembered name is compared without its last four characters, so "bgm01.ogg" matches a
    // request for "bgm01". Music that is already current then plays on instead of starting over.
    if (cur.size() >= 4 && std::string_view(cur).substr(0, cur.size() - 4) == name) return;
    m_host.SetBgmString(name);
    SoundRequest("bgm", name, once, 0);
}

void SoundChannels::CmdBgmOnNumber(int32_t number) {
    // Only the script variable changes here; no sound is requested.
    m_host.SetBgmInteger(number);
}

void SoundChannels::CmdBgmOff(int immediate, int timeMs) {
    // The variable keeps its kind: an integer is cleared to 0, anything else becomes an empty
    // string.
    if (m_host.BgmKind() == ISoundHost::VarKind::Integer)
        m_host.SetBgmInteger(0);
    else
        m_host.SetBgmString("");
    FadeOrStop(kSlotBgm, immediate, timeMs);
}

void SoundChannels::CmdEnvOn(std::string_view name, int once) {
    SoundRequest("env", name, once, 0);
}

void SoundChannels::CmdEnvOff(int immediate, int timeMs) {
    if (!m_memory.envName.empty()) FadeOrStop(kSlotEnv, immediate, timeMs);
}

void SoundChannels::CmdSeOn(std::string_view name, int mode, int index) {
    SoundRequest("se", name, mode, index);
}

void SoundChannels::CmdSeOff(int index) {
    // -1 stops every effect slot. Other values outside the range are ignored, whereas SoundRequest
    // clamps them.
    if (index == -1)
        StopAllEffects();
    else if (index >= 0 && index < kEffectSlots)
        StopChannelSlot(kSlotFirstEffect + index);
}

void SoundChannels::CmdCvOn(std::string_view name) {
    m_host.MarkCurrentLineRead();
    // Recorded whether or not the voice is played below, and cut to 19 bytes.
    m_lastVoiceName = std::string(name.substr(0, kLastVoiceNameMax));
    if (TextShownNormally() || (m_host.SkipReadOnly() && m_host.CurrentLineIsNew()))
        SoundRequest("cv", name, 1, 0);
}

void SoundChannels::SetLastVoiceName(std::string_view name) {
    m_lastVoiceName = std::string(name.substr(0, kLastVoiceNameMax));
}

void SoundChannels::CmdCvOff() {
    StopChannelSlot(kSlotVoice);
}

// Joins the prefix set by CmdCv and the number from the text, so "koh" and "012" give "koh012".
// The name is returned even when the text mode keeps the voice silent; an empty result means no
// prefix was set.
std::string SoundChannels::VoiceFromText(std::string_view number) {
    const std::optional<std::string> prefix = m_host.Cv();
    if (!prefix) {
        ShowDebugMessage(m_platform, Sjis("cvコマンドが未使用です。"));
        return {};
    }
    const std::string name = *prefix + std::string(number);
    if (TextShownNormally()) SoundRequest("cv", name, 1, 0);
    return name;
}

void SoundChannels::ReplayVoice(std::string_view name) {
    // Skips the text mode test that CmdCvOn and VoiceFromText make, so a replay is heard in any
    // mode, subject to the voice switches.
    SoundRequest("cv", name, 1, 0);
}

// ---- group switches and sliders ----

void SoundChannels::SetMusicOn(bool on) {
    if (!on) {
        // The variable is given the current music so that switching on again can find it. The slot
        // is stopped without ForgetChannel, which keeps bgmMode for the same purpose.
        if (m_host.BgmKind() == ISoundHost::VarKind::String)
            m_host.SetBgmString(m_memory.bgmName);
        else if (m_host.BgmKind() == ISoundHost::VarKind::Integer)
            m_host.SetBgmInteger(m_memory.reservedWord);
        if (!m_memory.bgmName.empty()) m_manager.StopSlot(kSlotBgm);
        m_settings.musicOn = 0;
        return;
    }
    // Has to be set before the request, which would otherwise only store the name and return. Only
    // looping music is resumed; a piece that was to play once stays silent.
    m_settings.musicOn = 1;
    if (m_host.BgmKind() == ISoundHost::VarKind::String) {
        const std::string bgm = m_host.BgmString();
        if (!bgm.empty() && m_memory.bgmMode == 2) SoundRequest("bgm", bgm, 0, 0);
    }
}

void SoundChannels::SetVoiceOn(bool on) {
    if (!on) StopChannelSlot(kSlotVoice);
    m_settings.voiceOn = on ? 1 : 0;
}

void SoundChannels::SetEffectsOn(bool on) {
    if (!on) {
        m_settings.effectOn = 0;
        m_manager.StopSlot(kSlotEnv);
        // Goes through StopChannelSlot so that a script waiting for this effect is released. The
        // ambience name and mode are kept for switching on again.
        StopChannelSlot(kSlotFirstEffect);
        return;
    }
    m_settings.effectOn = 1;
    if (!m_memory.envName.empty() && m_memory.envMode == 2)
        SoundRequest("env", m_memory.envName, 0, 0);
}

void SoundChannels::SetMusicVolume(int32_t v) {
    m_settings.musicVolume = v;
    // If a voice is lowering the music at this moment, the next SoundFrameStep works out the
    // lowered level from the new setting and applies that instead.
    m_manager.SetSlotVolume(v, kSlotBgm);
}

void SoundChannels::SetVoiceVolume(int32_t v) {
    m_settings.voiceVolume = v;
    m_manager.SetSlotVolume(v, kSlotVoice);
}

void SoundChannels::SetEffectVolume(int32_t v) {
    // The other effect slots take the new value when they next start.
    m_settings.effectVolume = v;
    m_manager.SetSlotVolume(v, kSlotEnv);
    m_manager.SetSlotVolume(v, kSlotFirstEffect);
}

// ---- title and load ----

void SoundChannels::BackToTitle() {
    // The remembered names and modes stay as they are; only the sounds stop.
    if (m_memory.reservedWord == 0 && !m_memory.bgmName.empty()) m_manager.StopSlot(kSlotBgm);
    m_manager.StopSlot(kSlotEnv);
    StopChannelSlot(kSlotVoice);
    StopChannelSlot(kSlotFirstEffect);
}

SavedChannels SoundChannels::Save() const {
    SavedChannels s;
    s.bgmMode = m_memory.bgmMode;
    s.reserved = m_memory.reservedWord;
    s.bgmName = m_memory.bgmName;
    s.seMode = m_memory.seMode;
    s.seName = m_memory.seName;
    s.envMode = m_memory.envMode;
    s.envName = m_memory.envName;
    return s;
}

void SoundChannels::Load(const SavedChannels& saved) {
    // Comes before m_memory is overwritten, because StopChannelSlot needs the old game's seMode to
    // release a wait for its effect.
    for (int slot = 0; slot < kSlotCount; ++slot) StopChannelSlot(slot);
    // A fade of the game left behind must not end the sounds the loaded game starts.
    for (FadeRecord& f : m_fades) f.flag = 0;
    // Names as the file holds them: at most 15 bytes.
    auto get = [](const std::string& name) { return name.substr(0, kSlotNameBytes - 1); };
    m_memory.bgmMode = saved.bgmMode;
    m_memory.reservedWord = saved.reserved;
    m_memory.bgmName = get(saved.bgmName);
    m_memory.seMode = saved.seMode;
    m_memory.seName = get(saved.seName);
    m_memory.envMode = saved.envMode;
    m_memory.envName = get(saved.envName);
    // Turns the stored mode back into the request's argument: 2 becomes 0, and SoundRequest stores
    // 2 again. Music restarts from its beginning in either mode, ambience only when it loops, and
    // the effect is remembered without being played.
    if (!m_memory.bgmName.empty())
        SoundRequest("bgm", m_memory.bgmName, m_memory.bgmMode == 2 ? 0 : 1, 0);
    if (!m_memory.envName.empty() && m_memory.envMode == 2)
        SoundRequest("env", m_memory.envName, 0, 0);
}

}  // namespace qor
