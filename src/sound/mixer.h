// The mixer: nineteen looping stream buffers with play cursors, gains and half-way notifications,
// mixed into the 44.1 kHz stereo output.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio_output.h"

namespace qor {

inline constexpr int kSlotCount = 19;

struct SlotFormat {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint32_t HalfFrames() const { return rate; }  // a half is one second
    uint32_t HalfSamples() const { return rate * channels; }
};

// Notification bits a buffer raises for its feeder.
inline constexpr uint32_t kEventCursorAtStart = 1u << 0;   // entered half 0
inline constexpr uint32_t kEventCursorAtMiddle = 1u << 1;  // entered half 1
inline constexpr uint32_t kEventQuit = 1u << 3;

// One looping buffer of two halves of one second each, in its slot's format (16-bit PCM).
// The feeder writes the half the cursor is not in; Play, Stop and Zero come from the main thread.
class StreamBuffer {
  public:
    void Create(SlotFormat format);
    const SlotFormat& Format() const { return m_format; }

    // The samples of one half, for the thread that refills it. Commit publishes what was written.
    std::span<int16_t> Half(int h);
    void Commit() { m_published.fetch_add(1, std::memory_order_release); }

    // Main thread. Play starts at offset 0 and raises the start notification at once, since only
    // half 0 is filled before play; Stop returns once the mixer no longer reads the buffer.
    void Play();
    void Stop();
    bool Playing() const { return m_playing.load(std::memory_order_acquire); }
    void Zero();
    // Level in hundredths of a decibel; the mixer ramps to it over one block.
    void SetLevel(int32_t hundredthsDb);
    int32_t Level() const { return m_level.load(std::memory_order_relaxed); }

    // Feeder side: waits for notifications and takes them. Taken() counts what was taken so that
    // a headless mixer can wait until each raised notification has been handled.
    uint32_t WaitEvents();
    uint32_t TakeEvents(uint32_t& raisedSeen);
    void Raise(uint32_t bits);
    // Drops the refill notifications not taken yet (a new sound starts on the buffer).
    void ClearEvents();
    void Handled(uint32_t upTo);
    void WaitHandled();

    // Mixer side: adds this buffer into `out` (float stereo), advancing the cursor.
    void MixInto(float* out, uint32_t frames);

  private:
    SlotFormat m_format;
    std::vector<int16_t> m_data;  // two halves
    std::mutex m_control;         // held by Play/Stop/Zero; the mixer only tries it
    std::atomic<bool> m_playing{false};
    std::atomic<int32_t> m_level{0};
    std::atomic<uint32_t> m_published{0};
    std::atomic<uint32_t> m_events{0};
    std::atomic<uint32_t> m_raised{0};
    std::atomic<uint32_t> m_handled{0};
    // Mixer state, under m_control.
    uint64_t m_pos = 0;   // 32.32 fixed point, in frames of the slot's format
    uint64_t m_step = 0;  // slot frames per output frame, 32.32
    float m_gain = 1.0f;
};

class Mixer final : public platform::IAudioSource {
  public:
    Mixer();
    StreamBuffer& Buffer(int slot) { return m_buffers[slot]; }

    void Mix(int16_t* stereo, uint32_t frames) override;
    void Settle() override;

  private:
    std::array<StreamBuffer, kSlotCount> m_buffers;
    std::vector<float> m_acc;  // sized for the largest block the output asks for
};

// The slot formats: music 44.1 kHz stereo, voice 44.1 kHz mono, the others 22.05 kHz stereo.
SlotFormat SlotFormatOf(int slot);

}  // namespace qor
