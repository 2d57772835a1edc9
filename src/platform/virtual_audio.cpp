// The headless audio output: the virtual clock's advances pull the mix, optionally into a wave
// file.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/byte_writer.h"
#include "platform/audio_output.h"
#include "platform/clock.h"

namespace qor::platform {

namespace {

// Frames mixed per pull step; also the length of the mixer's gain ramps in a headless run, about
// the size of the real device's buffer.
constexpr uint32_t kBlockFrames = 1024;

// Stores 16-bit stereo samples as a wave file. The header is written twice: first with a data
// length of zero to reserve its place, then over itself in the destructor, when the length is
// known. With an empty path or a failed open, m_file stays null and writing does nothing.
class WaveWriter {
  public:
    explicit WaveWriter(const std::string& path) {
        if (path.empty()) return;
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file) {
            std::fprintf(stderr, "qor: cannot write %s\n", path.c_str());
            return;
        }
        WriteHeader();
    }
    ~WaveWriter() {
        if (!m_file) return;
        std::fflush(m_file);
        std::fseek(m_file, 0, SEEK_SET);
        WriteHeader();
        std::fclose(m_file);
    }
    void Write(const int16_t* stereo, uint32_t frames) {
        if (!m_file) return;
        m_bytes.clear();
        ByteWriter w(m_bytes);
        for (uint32_t i = 0; i < frames * 2; ++i) w.I16(stereo[i]);
        std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file);
        // A frame is two 2-byte samples, so 1024 frames add 4096 bytes.
        m_dataBytes += frames * 4;
    }

  private:
    void WriteHeader() {
        std::vector<uint8_t> header;
        ByteWriter w(header);
        w.Text("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 36 remaining header bytes plus the data,
        // 4132 for one full block.
        w.U32(36 + m_dataBytes);
        w.Text("WAVEfmt ");
        w.U32(16);
        w.U16(1);  // PCM
        w.U16(2);
        w.U32(kAudioRate);
        w.U32(kAudioRate * 4);
        w.U16(4);
        w.U16(16);
        w.Text("data");
        w.U32(m_dataBytes);
        std::fwrite(header.data(), 1, header.size(), m_file);
    }

    std::FILE* m_file = nullptr;
    uint32_t m_dataBytes = 0;
    std::vector<uint8_t> m_bytes;  // one block's samples as stored
};

// Has no thread or device of its own: Open registers Pull with the clock, and the time that has
// passed decides how many frames are mixed. Only a pointer to the source is kept, so the source
// must live until Close.
class VirtualAudioOutput final : public IAudioOutput {
  public:
    VirtualAudioOutput(VirtualClock& clock, const std::string& wavPath)
        : m_clock(clock), m_wavPath(wavPath), m_block(kBlockFrames * 2) {}
    ~VirtualAudioOutput() override { Close(); }

    bool Open(IAudioSource& source) override {
        Close();
        m_source = &source;
        m_startMs = m_clock.NowMs();
        m_elapsedMs = 0;
        m_framesDone = 0;
        // Close has dropped any earlier writer, so opening again starts the file over.
        if (!m_wavPath.empty() && !m_writer) m_writer = std::make_unique<WaveWriter>(m_wavPath);
        m_clock.SetAdvanceListener([this](uint32_t now) { Pull(now); });
        return true;
    }

    void SetTap(std::function<void(const int16_t*, uint32_t)> tap) override {
        m_tap = std::move(tap);
    }

    void Close() override {
        if (!m_source) return;
        // The listener goes before the source pointer is cleared, since Pull uses m_source
        // unchecked. Resetting the writer then completes the file's header.
        m_clock.SetAdvanceListener({});
        m_source = nullptr;
        m_writer.reset();
    }

  private:
    // Mixes every frame the time up to `now` covers, block by block.
    void Pull(uint32_t now) {
        // The unsigned 32-bit difference stays right when the millisecond clock wraps; the running
        // total is 64-bit.
        m_elapsedMs += now - m_startMs;
        m_startMs = now;
        // Worked out from the total time, so fractions are not lost at each advance. At a rate of
        // 44100, ten advances of 1 ms give 441 frames, where rounding each one down would give
        // 440.
        const uint64_t due = m_elapsedMs * kAudioRate / 1000;
        while (m_framesDone < due) {
            const uint32_t n =
                static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, due - m_framesDone));
            // With 2500 frames due, the blocks are 1024, 1024 and 452. The writer and the tap both
            // get a block before the next Mix overwrites it.
            m_source->Mix(m_block.data(), n);
            if (m_writer) m_writer->Write(m_block.data(), n);
            if (m_tap) m_tap(m_block.data(), n);
            m_framesDone += n;
            m_source->Settle();
        }
    }

    VirtualClock& m_clock;
    std::string m_wavPath;
    IAudioSource* m_source = nullptr;
    std::unique_ptr<WaveWriter> m_writer;
    std::function<void(const int16_t*, uint32_t)> m_tap;
    std::vector<int16_t> m_block;
    uint32_t m_startMs = 0;
    uint64_t m_elapsedMs = 0;
    uint64_t m_framesDone = 0;
};

}  // namespace

std::unique_ptr<IAudioOutput> CreateVirtualAudioOutput(VirtualClock& clock,
                                                       const std::string& wavPath) {
    return std::make_unique<VirtualAudioOutput>(clock, wavPath);
}

}  // namespace qor::platform
