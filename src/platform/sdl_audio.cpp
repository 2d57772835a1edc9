// The real audio output: an SDL audio device whose callback pulls the engine's mixer.
#include <SDL.h>

#include <cstdio>

#include "platform/audio_output.h"

namespace qor::platform {

namespace {

// About 23 ms at 44.1 kHz: short enough that volume changes and starts feel immediate.
constexpr Uint16 kDeviceFrames = 1024;

class SdlAudioOutput final : public IAudioOutput {
  public:
    ~SdlAudioOutput() override { Close(); }

    bool Open(IAudioSource& source) override {
        Close();
        if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                std::fprintf(stderr, "qor: no audio: %s\n", SDL_GetError());
                return false;
            }
            m_initialised = true;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = static_cast<int>(kAudioRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = &source;
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            std::fprintf(stderr, "qor: cannot open the audio device: %s\n", SDL_GetError());
            Quit();
            return false;
        }
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Close() override {
        // Closing the device waits for a running callback to return.
        if (m_device) SDL_CloseAudioDevice(m_device);
        m_device = 0;
        Quit();
    }

  private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        static_cast<IAudioSource*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                                  static_cast<uint32_t>(len) / 4);
    }
    void Quit() {
        if (m_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_initialised = false;
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_initialised = false;
};

}  // namespace

std::unique_ptr<IAudioOutput> CreateSdlAudioOutput() {
    return std::make_unique<SdlAudioOutput>();
}

}  // namespace qor::platform
