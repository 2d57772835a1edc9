// Audio output: a device that pulls 44.1 kHz stereo 16-bit frames from the engine's mixer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qor::platform {

inline constexpr uint32_t kAudioRate = 44100;

// What the output pulls from. Mix runs on the device's thread (or, headless, on the thread that
// advances the virtual clock) and must not block, allocate or do I/O.
class IAudioSource {
  public:
    virtual ~IAudioSource() = default;
    // Writes `frames` interleaved stereo frames.
    virtual void Mix(int16_t* stereo, uint32_t frames) = 0;
    // Headless only: called between mixing blocks so that the refills a block asked for are done
    // before the next block is mixed, which keeps a virtual-clock run deterministic.
    virtual void Settle() {}
};

class IAudioOutput {
  public:
    virtual ~IAudioOutput() = default;
    // Starts pulling from the source; false when there is no device.
    virtual bool Open(IAudioSource& source) = 0;
    // Stops pulling; once it returns, Mix is not running and will not run again.
    virtual void Close() = 0;
    // Headless only: hands each mixed block to `tap` as well (tests listen to the mix this way).
    virtual void SetTap(std::function<void(const int16_t* stereo, uint32_t frames)> tap) {}
};

class VirtualClock;
class IClock;

// The real device (SDL), a small buffer.
std::unique_ptr<IAudioOutput> CreateSdlAudioOutput();
// Pulled by the virtual clock as it advances; writes the mix to a wave file when a path is given.
std::unique_ptr<IAudioOutput> CreateVirtualAudioOutput(VirtualClock& clock,
                                                       const std::string& wavPath);

}  // namespace qor::platform
