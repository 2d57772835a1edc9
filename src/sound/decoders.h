// Sound decoders (RIFF wave and Ogg Vorbis) over byte windows of files, and the conversion of what
// they decode to a slot's rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/resampler.h"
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

// Reads a decoder in a slot's format: channels mixed or duplicated, another rate converted by the
// platform's band-limited resampler. Its buffers and the resampler's are allocated when it is
// made (libswresample's, for unusual ratios, during the first refill, which the slot does before
// the sound starts): nothing is allocated while it plays.
class SlotReader {
  public:
    // Null when the file's rate cannot be converted to the slot's.
    static std::unique_ptr<SlotReader> Open(std::unique_ptr<IDecoder> decoder, SlotFormat format);

    // Fills dst with up to `frames` frames. At the end of the file a looping read starts it
    // again with the conversion carrying on across the join, so the loop has no seam there; a
    // sound that does not loop ends with the frames the conversion still holds. Fewer frames come
    // back only at the end of a sound that does not loop, or when a looping file gives nothing
    // or cannot be rewound (RewindFailed).
    size_t Read(int16_t* dst, size_t frames, bool loop);
    bool RewindFailed() const { return m_rewindFailed; }

  private:
    SlotReader(std::unique_ptr<IDecoder> decoder, SlotFormat format,
               std::unique_ptr<platform::Resampler> resampler);
    void Convert(const int16_t* in, size_t frames, int16_t* out) const;
    bool Rewind();

    std::unique_ptr<IDecoder> m_decoder;
    SlotFormat m_format;
    std::unique_ptr<platform::Resampler> m_resampler;  // null when the file has the slot's rate
    bool m_sameChannels;               // the file's channels are the slot's, in its order
    std::vector<int16_t> m_native;     // one piece in the file's channels, when they are not
    std::vector<int16_t> m_piece;      // the same in the slot's channels, for the resampler
    std::vector<int16_t> m_converted;  // what the resampler gave, from m_convertedAt on not read
    size_t m_convertedAt = 0, m_convertedEnd = 0;
    uint64_t m_passFrames = 0;  // frames decoded since the file last started
    bool m_drained = false;     // the resampler has given out its held-back frames
    bool m_rewindFailed = false;
};

}  // namespace qor
