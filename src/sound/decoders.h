// Sound decoders (RIFF wave and Ogg Vorbis) over byte windows of files, and the conversion of what
// they decode to a slot's rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sound/mixer.h"

namespace qor {

// A range of a file read at explicit offsets: a whole loose file or one archive entry. Readers of
// the same file share nothing but the descriptor, so slots never disturb each other's reads.
struct ByteWindow {
    std::shared_ptr<const platform::RandomAccessFile> file;
    uint64_t base = 0;
    uint64_t size = 0;

    size_t ReadAt(uint64_t pos, void* dst, size_t n) const;
};

std::optional<ByteWindow> OpenFileWindow(const std::string& nativePath);

// Interleaved 16-bit PCM in the file's own rate and channel count.
class IDecoder {
  public:
    virtual ~IDecoder() = default;
    virtual uint32_t Rate() const = 0;
    virtual uint16_t Channels() const = 0;
    // The channel that holds the front right signal (the layouts differ between formats).
    virtual int FrontRight() const { return Channels() > 1 ? 1 : 0; }
    // Up to `frames` frames; fewer only at the end of the data.
    virtual size_t Read(int16_t* dst, size_t frames) = 0;
    // Back to the first frame; false when the file cannot be positioned.
    virtual bool Rewind() = 0;
};

// Null when the file is not a RIFF/WAVE file of 8- or 16-bit PCM.
std::unique_ptr<IDecoder> OpenWave(ByteWindow window);

enum class OggOpenResult { Ok, OpenFailed, NoInfo };
struct OggOpened {
    std::unique_ptr<IDecoder> decoder;
    OggOpenResult result = OggOpenResult::OpenFailed;
    bool seekable = true;
};
OggOpened OpenOgg(ByteWindow window);

// Reads a decoder in a slot's format: channels mixed or duplicated, the rate converted by linear
// interpolation. Everything it needs is allocated when it is made, nothing while it reads.
class SlotReader {
  public:
    SlotReader(std::unique_ptr<IDecoder> decoder, SlotFormat format);
    size_t Read(int16_t* dst, size_t frames);
    bool Rewind();

  private:
    void Convert(const int16_t* in, size_t frames, int16_t* out) const;
    // Decodes the next piece and converts its channels into m_conv behind what is kept.
    size_t Fill(size_t keep);

    std::unique_ptr<IDecoder> m_decoder;
    SlotFormat m_format;
    std::vector<int16_t> m_native;  // one piece in the file's channels
    std::vector<int16_t> m_conv;    // converted frames waiting for interpolation
    size_t m_convFrames = 0;
    uint64_t m_pos = 0;   // 32.32 in m_conv frames
    uint64_t m_step = 0;  // file frames per slot frame
    bool m_ended = false;
};

}  // namespace qor
