// Slots, feeders and the half-buffer refill: start, refill, end of a sound, stop, volume, release.
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"
#include "sound/volume.h"

namespace qor {

void CSoundFeeder::Stop() {
    m_manager.m_mixer.Buffer(m_slot).Raise(kEventQuit);
    CThread::Stop();
}

int CSoundFeeder::Run() {
    StreamBuffer& buffer = m_manager.m_mixer.Buffer(m_slot);
    SoundSlot& slot = m_manager.m_slots[m_slot];
    for (;;) {
        buffer.WaitEvents();
        uint32_t seen = 0, events = 0;
        {
            // Taking the events under the feeder lock means a start on the slot, which clears
            // them under the same lock, never sees a refill meant for the sound before it.
            SectionLock lock(slot.feederLock);
            events = buffer.TakeEvents(seen);
            if (!(events & kEventQuit)) m_manager.Feed(m_slot, events);
        }
        buffer.Handled(seen);
        if (events & kEventQuit) return 0;
    }
}

SoundManager::SoundManager(platform::Platform& platform, const SoundSettings& settings,
                           IVoiceStopListener& voiceStops)
    : m_platform(platform), m_settings(settings), m_voiceStops(voiceStops) {}

SoundManager::~SoundManager() {
    ReleaseSound();
}

int SoundManager::InitSound() {
    if (m_available) return 1;
    for (int i = 0; i < kSlotCount; ++i) {
        auto& s = m_slots[i];
        s.feeder = std::make_unique<CSoundFeeder>(m_platform.clock(), *this, i);
        if (s.feeder->Start() != 0) {
            ShowDebugMessage(m_platform,
                             Sjis("DirectSoundのセカンダリバッファ生成に失敗しました。"));
            ReleaseSound();
            return 0;
        }
    }
    m_available = true;
    for (int i = 0; i < kSlotCount; ++i) SetSlotVolume(BaseVolume(i), i);
    if (!m_platform.audio().Open(m_mixer)) {
        ShowMessage(m_platform, Sjis("警告"), Sjis("DirectSoundが使用できません。"));
        ReleaseSound();
        return 0;
    }
    m_outputOpen = true;
    return 1;
}

void SoundManager::ReleaseSound() {
    // The output first, so the mixer is no longer running; then every slot; then every feeder,
    // all told to quit before the first is joined.
    if (m_outputOpen) m_platform.audio().Close();
    m_outputOpen = false;
    if (m_available)
        for (int i = 0; i < kSlotCount; ++i) StopSlot(i);
    m_available = false;
    for (int i = 0; i < kSlotCount; ++i) m_mixer.Buffer(i).Raise(kEventQuit);
    for (auto& s : m_slots) s.feeder.reset();
}

int32_t SoundManager::BaseVolume(int slot) const {
    if (slot == kSlotBgm) return m_settings.musicVolume;
    if (slot == kSlotVoice) return m_settings.voiceVolume;
    return m_settings.effectVolume;
}

int32_t SoundManager::GroupVolume(int slot) const {
    if (slot != kSlotVoice) return BaseVolume(slot);
    const int32_t m = m_settings.voiceVolume;
    return m + (100 - m) * m_characterVolume / 100;
}

int SoundManager::SetSlotVolume(int32_t v, int slot) {
    if (!m_available || slot < 0 || slot >= kSlotCount) return 0;
    m_slots[slot].volume = v;
    m_mixer.Buffer(slot).SetLevel(ToDeviceVolume(v));
    return 0;
}

bool SoundManager::Loops(int slot) const {
    const std::atomic<int32_t>* mode = m_loopMode[slot];
    return mode && mode->load() == 2;
}

void SoundManager::Defer(std::string_view caption, std::string_view text) {
    std::lock_guard lock(m_deferredMutex);
    m_deferred.emplace_back(caption, text);
}

void SoundManager::ShowPendingMessages() {
    std::vector<std::pair<std::string, std::string>> msgs;
    {
        std::lock_guard lock(m_deferredMutex);
        msgs.swap(m_deferred);
    }
    for (auto& [caption, text] : msgs) ShowMessage(m_platform, caption, text);
}

void SoundManager::Feed(int slot, uint32_t events) {
    if (!m_slots[slot].active.load()) return;
    if (events & kEventCursorAtStart) RefillHalf(slot, 0);
    if (events & kEventCursorAtMiddle) RefillHalf(slot, 1);
}

size_t SoundManager::ReadFrames(int slot, std::span<int16_t> dst) {
    SoundSlot& s = m_slots[slot];
    if (!s.source) return 0;
    const int ch = m_mixer.Buffer(slot).Format().channels;
    const size_t frames = dst.size() / ch;
    // A looping sound starts again from its first frame as often as the half needs, so a sound
    // shorter than a second still fills it.
    const bool loop = Loops(slot);
    const size_t done = s.source->Read(dst.data(), frames, loop);
    if (done == frames || !loop) return done;
    // A looping file that gives nothing or cannot be positioned keeps its slot, silent.
    if (s.source->RewindFailed()) Defer(Sjis("エラー"), Sjis("oggデータのシークに失敗しました。"));
    std::fill(dst.begin() + static_cast<ptrdiff_t>(done * ch), dst.end(), int16_t{0});
    return frames;
}

int SoundManager::RefillHalf(int slot, int h) {
    if (!m_available) return 0;
    SoundSlot& s = m_slots[slot];
    StreamBuffer& buffer = m_mixer.Buffer(slot);
    const int o = 1 - h;
    std::span<int16_t> half = buffer.Half(o);
    if (s.endHalf == h) {
        // The cursor entered the half with the end of the data: the other one becomes silence.
        std::fill(half.begin(), half.end(), int16_t{0});
        buffer.Commit();
        return 1;
    }
    if (s.endHalf != -1) {
        // The cursor left the last data: the sound has played out.
        if (s.endPosted.exchange(1) == 0) {
            buffer.SetLevel(kVolumeMinHundredthsDb);
            m_platform.queue().Post({platform::Msg::SoundEnd, static_cast<uintptr_t>(slot),
                                     static_cast<intptr_t>(s.generation)});
        }
        return 1;
    }
    const size_t ch = buffer.Format().channels;
    const size_t got = ReadFrames(slot, half) * ch;
    if (got < half.size()) {
        std::fill(half.begin() + static_cast<ptrdiff_t>(got), half.end(), int16_t{0});
        s.endHalf = o;
    }
    buffer.Commit();
    return 1;
}

void SoundManager::CloseSource(int slot) {
    SoundSlot& s = m_slots[slot];
    s.source.reset();
    s.archive = nullptr;
    s.name.fill(0);
}

int SoundManager::PlaySlot(const SoundFile& file, int slot) {
    if (!m_available || slot < 0 || slot >= kSlotCount) return 0;
    SoundSlot& s = m_slots[slot];
    std::string name = file.name.substr(0, kSlotNameBytes - 1);
    if (s.Active()) {
        if (name == s.Name()) return 0;
        StopSlot(slot);  // fully, so the feeder never reads a file being replaced
    }
    const size_t dot = file.name.rfind('.');
    if (dot == std::string::npos) {
        ShowDebugMessage(m_platform, Sjis("不正なBGMが指定されました。"));
        return 0;
    }
    const std::string ext = AsciiLower(std::string_view(file.name).substr(dot));
    const std::string shownPath =
        file.archive ? file.name : platform::Utf8ToSjis(file.path).value_or(file.name);
    if (ext != ".ogg" && ext != ".wav") {
        ShowDebugMessage(m_platform, Sjis("指定サウンドファイル：") + shownPath +
                                         Sjis(" は不正なファイルです。"));
        return 0;
    }
    std::optional<ByteWindow> window =
        file.archive ? file.archive->EntryWindow(file.name) : OpenFileWindow(file.path);
    std::unique_ptr<IDecoder> decoder;
    if (ext == ".ogg") {
        if (!window && !file.archive) return 0;  // a loose file that cannot be opened: no message
        OggOpened o = window ? OpenOgg(*window) : OggOpened{};
        if (o.result == OggOpenResult::OpenFailed) {
            ShowMessage(m_platform, Sjis("エラー"), Sjis("PCMデータのオープンに失敗しました。"));
            return 0;
        }
        if (!o.seekable)
            ShowMessage(m_platform, Sjis("エラー"), Sjis("seekableではありませんでした。"));
        if (o.result == OggOpenResult::NoInfo) {
            ShowMessage(m_platform, Sjis("エラー"), Sjis("PCM情報が取得できませんでした。"));
            return 0;
        }
        decoder = std::move(o.decoder);
    } else {
        if (!window) return 0;
        decoder = OpenWave(*window);
        if (!decoder) return 0;
    }

    StreamBuffer& buffer = m_mixer.Buffer(slot);
    std::unique_ptr<SlotReader> source = SlotReader::Open(std::move(decoder), buffer.Format());
    if (!source) {
        ShowMessage(m_platform, Sjis("エラー"), Sjis("PCM情報が取得できませんでした。"));
        return 0;
    }
    {
        SectionLock lock(s.feederLock);
        buffer.ClearEvents();
        buffer.Zero();
        s.source = std::move(source);
        s.archive = file.archive;
        s.name.fill(0);
        std::memcpy(s.name.data(), name.data(), name.size());
        ++s.generation;
        s.endHalf = -1;
        s.endPosted = 0;
        s.active = true;
        RefillHalf(slot, 1);  // half 0
        SetSlotVolume(GroupVolume(slot), slot);
        buffer.Play();
    }
    m_platform.trace().Event("sound", std::to_string(slot) + " play " + name);
    ShowPendingMessages();
    return 1;
}

int SoundManager::StopSlot(int slot) {
    if (!m_available || slot < 0 || slot >= kSlotCount) return 0;
    SoundSlot& s = m_slots[slot];
    StreamBuffer& buffer = m_mixer.Buffer(slot);
    const bool wasActive = s.Active();
    // Silence and stop first (the mixer no longer reads the buffer), mark the slot inactive,
    // then take the feeder lock, which waits out a refill in progress, before closing the file.
    buffer.Stop();
    s.active = false;
    {
        SectionLock lock(s.feederLock);
        buffer.ClearEvents();
        buffer.Zero();
        s.endHalf = -1;
        CloseSource(slot);
    }
    buffer.SetLevel(ToDeviceVolume(BaseVolume(slot)));
    const bool endPosted = s.endPosted.exchange(0) == 1;
    if (slot == kSlotVoice) m_voiceStops.VoiceStopped(wasActive, endPosted);
    if (wasActive) m_platform.trace().Event("sound", std::to_string(slot) + " stop");
    return 1;
}

}  // namespace qor
