// RIFF wave reader, Ogg Vorbis through vorbisfile callbacks, and conversion to a slot's format.
#include "sound/decoders.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/byte_reader.h"

namespace qor {

// Turns wave and Ogg Vorbis data, from a whole file or a part of one, into 16-bit samples in a
// sound slot's rate and channel count. OpenWave and OpenOgg check the headers inside a ByteWindow
// and yield a decoder; SlotReader pulls pieces from it, maps the channels, resamples if the rates
// differ and hands out the frames asked for. Reads go by position and each decoder tracks its own,
// so windows can share one open file. Sixteen-bit wave data is copied unchanged into samples,
// which is why the byte order is checked here.
static_assert(std::endian::native == std::endian::little, "PCM is read as little-endian words");

namespace {

// Frames decoded per piece: small enough to stay in cache, large enough to keep calls few.
constexpr size_t kPieceFrames = 2048;
// The most frames one Vorbis read asks for (the library gives at most a packet's anyway).
constexpr size_t kMaxReadFrames = 8192;

}  // namespace

// pos counts from the start of the window and the read is clipped at its end: in a window of 100
// bytes, 20 bytes asked for at 90 become 10. Testing pos first keeps size - pos from wrapping
// round. Callers must go by the returned count, which can be smaller than n.
size_t ByteWindow::ReadAt(uint64_t pos, void* dst, size_t n) const {
    if (!file || pos >= size) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, size - pos));
    return file->ReadAt(base + pos, dst, n);
}

std::optional<ByteWindow> OpenFileWindow(const std::string& nativePath) {
    std::shared_ptr<const platform::RandomAccessFile> f =
        platform::RandomAccessFile::Open(nativePath);
    if (!f) return std::nullopt;
    // Taken before f is moved into the window, since f is null afterwards.
    const uint64_t size = f->Size();
    return ByteWindow{std::move(f), 0, size};
}

// ---- RIFF wave ----

namespace {

// The read position follows from m_unread alone, so a rewind just resets that count and needs no
// seek. m_bytes holds one piece, which for 16-bit stereo is 2048 x 2 x 2 = 8192 bytes.
class WaveDecoder final : public IDecoder {
  public:
    WaveDecoder(ByteWindow w, uint32_t rate, uint16_t channels, uint16_t bits, uint64_t dataStart,
                uint64_t dataSize)
        : m_window(std::move(w)),
          m_rate(rate),
          m_channels(channels),
          m_bits(bits),
          m_dataStart(dataStart),
          m_dataSize(dataSize),
          m_unread(dataSize),
          m_bytes(kPieceFrames * channels * (bits / 8)) {}

    uint32_t Rate() const override { return m_rate; }
    uint16_t Channels() const override { return m_channels; }

    size_t Read(int16_t* dst, size_t frames) override {
        const size_t frameBytes = m_channels * (m_bits / 8u);
        size_t done = 0;
        // A remainder smaller than one frame at the end of the data is left unread, so the loop
        // cannot spin on it.
        while (done < frames && m_unread >= frameBytes) {
            const size_t want =
                std::min<uint64_t>({frames - done, kPieceFrames, m_unread / frameBytes});
            // The division drops a partly read frame. m_unread later shrinks by whole frames too,
            // so the next read starts on a frame boundary.
            const size_t got = m_window.ReadAt(m_dataStart + (m_dataSize - m_unread),
                                               m_bytes.data(), want * frameBytes) /
                               frameBytes;
            if (got == 0) break;  // the file is shorter than its chunk says
            int16_t* out = dst + done * m_channels;
            if (m_bits == 16) {
                std::memcpy(out, m_bytes.data(), got * frameBytes);
            } else {
                // Eight-bit wave samples are unsigned with silence at 128: 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                for (size_t i = 0; i < got * m_channels; ++i)
                    out[i] = static_cast<int16_t>((m_bytes[i] - 128) << 8);
            }
            m_unread -= got * frameBytes;
            done += got;
        }
        return done;
    }

    bool Rewind() override {
        m_unread = m_dataSize;
        return true;
    }

  private:
    ByteWindow m_window;
    uint32_t m_rate;
    uint16_t m_channels, m_bits;
    uint64_t m_dataStart, m_dataSize, m_unread;
    std::vector<uint8_t> m_bytes;
};

}  // namespace

// Walks the chunks up to the first data chunk and returns null if the format before it is missing
// or unsupported. Unknown chunks are stepped over, and what follows the data is not looked at.
std::unique_ptr<IDecoder> OpenWave(ByteWindow w) {
    uint8_t head[12];
    ByteReader h({head, w.ReadAt(0, head, sizeof head)});
    const std::string riff = h.FixedString(4);
    const uint32_t riffSize = h.U32();
    if (riff != "RIFF" || h.FixedString(4) != "WAVE") return nullptr;
    // Chunks inside RIFF, bounded by both the RIFF size and the file.
    const uint64_t riffEnd = std::min<uint64_t>(w.size, 8 + static_cast<uint64_t>(riffSize));
    uint64_t pos = 12;
    bool haveFmt = false;
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    // The whole 8-byte chunk header must lie within the bound, which also keeps riffEnd - body
    // from going below zero further down.
    while (pos + 8 <= riffEnd) {
        uint8_t ch[8];
        ByteReader chunk({ch, w.ReadAt(pos, ch, sizeof ch)});
        const std::string id = chunk.FixedString(4);
        const uint64_t size = chunk.U32();
        if (!chunk.Ok()) return nullptr;
        const uint64_t body = pos + 8;
        if (id == "fmt ") {
            // The basic format fields take 16 bytes; up to 40 are read, which is enough for the
            // extensible form.
            if (size < 16) return nullptr;
            uint8_t f[40];
            const size_t n = static_cast<size_t>(std::min<uint64_t>(size, sizeof f));
            if (w.ReadAt(body, f, n) != n) return nullptr;
            ByteReader fmt({f, n});
            tag = fmt.U16();
            channels = fmt.U16();
            rate = fmt.U32();
            // Passes over the byte rate (4 bytes) and the block alignment (2 bytes); the frame
            // size is worked out from channels and bits instead.
            fmt.Skip(6);
            bits = fmt.U16();
            // The extensible form names its sample format by a GUID whose first word is the tag.
            if (tag == 0xFFFE) tag = fmt.U16At(24).value_or(tag);
            haveFmt = true;
        } else if (id == "data") {
            // Tag 1 is plain PCM. An extensible header too short to hold its second tag keeps
            // 0xFFFE and is refused here.
            if (!haveFmt || tag != 1 || (bits != 8 && bits != 16) || channels == 0 || rate < 1000 ||
                rate > 384000)
                return nullptr;
            // A data size that runs past the bound is cut to what is there, so the sound ends
            // early but is not refused.
            const uint64_t dataSize = std::min<uint64_t>(size, riffEnd - body);
            return std::make_unique<WaveDecoder>(std::move(w), rate, channels, bits, body,
                                                 dataSize);
        }
        // Chunk bodies are padded to an even length: one of 5 bytes at offset 20 puts the next
        // header at 26. The sum is made in 64 bits, so a large 32-bit size cannot wrap it back.
        pos = body + size + (size & 1);
    }
    return nullptr;
}

// ---- Ogg Vorbis ----

namespace {

// The library keeps a pointer to this and hands it to the callbacks, so it must stay at one
// address while the stream is open. OggDecoder holds it as a member and is itself created on the
// heap.
struct OggStream {
    ByteWindow window;
    uint64_t pos = 0;
};

// Counts whole items as fread does: with 10 bytes left and items of 4 bytes, a count of 5 gives 2.
// The test for a zero size guards the divisions.
size_t OggRead(void* dst, size_t size, size_t count, void* source) {
    auto* s = static_cast<OggStream*>(source);
    if (size == 0) return 0;
    const uint64_t left = s->pos < s->window.size ? s->window.size - s->pos : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, left / size));
    const size_t got = s->window.ReadAt(s->pos, dst, n * size);
    s->pos += got;
    return got / size;
}

// Answers like fseek, with 0 for success. A target outside the window gives -1 and leaves pos
// alone; the end itself is allowed, because the library seeks there to learn the length.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<OggStream*>(source);
    int64_t to;
    switch (whence) {
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = static_cast<int64_t>(s->pos) + offset;
            break;
        case SEEK_END:
            to = static_cast<int64_t>(s->window.size) + offset;
            break;
        default:
            return -1;
    }
    if (to < 0 || static_cast<uint64_t>(to) > s->window.size) return -1;
    s->pos = static_cast<uint64_t>(to);
    return 0;
}

int OggClose(void*) {
    return 0;
}  // the window's file belongs to the window

long OggTell(void* source) {
    return static_cast<long>(static_cast<OggStream*>(source)->pos);
}

// One Vorbis sample as 16-bit PCM, the way the library's own 16-bit read makes it: scaled,
// rounded to nearest even, clipped (a value beyond 32 bits comes out as -32768 there too).
inline int16_t Pcm16(float v) {
#if defined(__SSE2__)
    const int i = _mm_cvtss_si32(_mm_set_ss(v * 32768.f));
#else
    const long i = std::lrint(v * 32768.f);
#endif
    // A sample of 1.0 scales to 32768, one more than 16 bits can hold, and is clipped to 32767.
    return static_cast<int16_t>(std::clamp<long>(i, -32768, 32767));
}

// Decoded Vorbis channels interleaved as 16-bit PCM, the same bits as the library's 16-bit read
// gives but with mono and stereo four or eight samples at a time.
void ToPcm16(float* const* pcm, int channels, size_t frames, int16_t* out) {
    // j carries over from the vector loops to the plain one, which takes what is left: ten stereo
    // frames go as eight and then two. With more than two channels, or without SSE2, the plain
    // loop does everything.
    size_t j = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.f);
    auto ints = [&](const float* p) { return _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(p), scale)); };
    if (channels == 2) {
        for (; j + 4 <= frames; j += 4) {
            // Unpacking orders the samples as l0 r0 l1 r1 and l2 r2 l3 r3; packing then narrows
            // them to 16 bits with saturation, which does the clipping.
            const __m128i l = ints(pcm[0] + j), r = ints(pcm[1] + j);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j),
                             _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r)));
        }
    } else if (channels == 1) {
        for (; j + 8 <= frames; j += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                             _mm_packs_epi32(ints(pcm[0] + j), ints(pcm[0] + j + 4)));
    }
#endif
    for (; j < frames; ++j)
        for (int c = 0; c < channels; ++c) out[j * channels + c] = Pcm16(pcm[c][j]);
}

// Open must succeed before Read or Rewind is used, since it sets up the library handle, the rate
// and the channel count. m_ended and m_link carry the state from one Read to the next.
class OggDecoder final : public IDecoder {
  public:
    explicit OggDecoder(ByteWindow w) { m_stream.window = std::move(w); }
    ~OggDecoder() override {
        // m_open is set once the library has accepted the stream, so a stream later refused for
        // its format is cleared too, and a failed open is not. m_stream is still alive here, which
        // matters because ov_clear calls the close callback.
        if (m_open) ov_clear(&m_vf);
    }

    OggOpenResult Open(bool& seekable) {
        const ov_callbacks cb{OggRead, OggSeek, OggClose, OggTell};
        if (ov_open_callbacks(&m_stream, &m_vf, nullptr, 0, cb) < 0)
            return OggOpenResult::OpenFailed;
        m_open = true;
        // Filled in before the format check, so the caller has it with a NoInfo result too; after
        // OpenFailed it is left untouched.
        seekable = ov_seekable(&m_vf) != 0;
        const vorbis_info* vi = ov_info(&m_vf, -1);
        if (!vi || vi->channels <= 0 || vi->rate <= 0) return OggOpenResult::NoInfo;
        m_rate = static_cast<uint32_t>(vi->rate);
        m_channels = static_cast<uint16_t>(vi->channels);
        return OggOpenResult::Ok;
    }

    uint32_t Rate() const override { return m_rate; }
    uint16_t Channels() const override { return m_channels; }
    // Vorbis orders three channels and five or more as left, centre, right, ...
    int FrontRight() const override {
        // Six channels give 2 and four give 1. Mono gives 0, so its single sample serves as the
        // right one as well.
        return m_channels == 3 || m_channels >= 5 ? 2 : m_channels > 1;
    }

    size_t Read(int16_t* dst, size_t frames) override {
        size_t done = 0;
        while (!m_ended && done < frames) {
            int link = 0;
            float** pcm = nullptr;
            const int want = static_cast<int>(std::min<size_t>(frames - done, kMaxReadFrames));
            // pcm points into the library's own buffers, so the frames are converted before the
            // next call. One call may give far fewer than want, hence the loop.
            const long got = ov_read_float(&m_vf, &pcm, want, &link);
            if (got <= 0) {
                // Stays set until Rewind, so later reads return 0 without calling the library
                // again.
                m_ended = true;  // end of stream; a damaged stream ends here too
                break;
            }
            if (link != m_link) {
                // A chained stream whose next link has another format ends the sound.
                const vorbis_info* vi = ov_info(&m_vf, link);
                // Tested before the conversion because pcm has one pointer per channel of the new
                // link, while ToPcm16 and the caller's buffer count on m_channels.
                if (!vi || vi->channels != m_channels ||
                    static_cast<uint32_t>(vi->rate) != m_rate) {
                    m_ended = true;
                    break;
                }
                m_link = link;
            }
            ToPcm16(pcm, m_channels, static_cast<size_t>(got), dst + done * m_channels);
            done += static_cast<size_t>(got);
        }
        return done;
    }

    // If the seek fails, as it does on a stream that cannot seek, the state stays as it was and an
    // ended stream remains ended.
    bool Rewind() override {
        if (ov_pcm_seek(&m_vf, 0) != 0) return false;
        m_ended = false;
        m_link = 0;
        return true;
    }

  private:
    OggStream m_stream;
    OggVorbis_File m_vf{};
    bool m_open = false;
    bool m_ended = false;
    int m_link = 0;
    uint32_t m_rate = 0;
    uint16_t m_channels = 0;
};

}  // namespace

OggOpened OpenOgg(ByteWindow w) {
    OggOpened o;
    auto d = std::make_unique<OggDecoder>(std::move(w));
    o.result = d->Open(o.seekable);
    // With another result the decoder is destroyed on return, and the caller finds the reason in
    // o.result.
    if (o.result == OggOpenResult::Ok) o.decoder = std::move(d);
    return o;
}

// ---- conversion to the slot's format ----

std::unique_ptr<SlotReader> SlotReader::Open(std::unique_ptr<IDecoder> decoder, SlotFormat format) {
    // Stays null when the rates agree, which Read takes as the sign to skip resampling. It is
    // created for the slot's channel count, because the channels are mapped before the rate is
    // converted.
    std::unique_ptr<platform::Resampler> resampler;
    if (decoder->Rate() != format.rate) {
        resampler = platform::Resampler::Create(decoder->Rate(), format.rate, format.channels,
                                                kPieceFrames);
        if (!resampler) return nullptr;
    }
    return std::unique_ptr<SlotReader>(
        new SlotReader(std::move(decoder), format, std::move(resampler)));
}

// m_sameChannels means the decoder's frames already have the slot's layout and can be written
// straight to their destination. The buffers are sized once here for whole pieces, and those that
// the chosen path does not use stay empty.
SlotReader::SlotReader(std::unique_ptr<IDecoder> decoder, SlotFormat format,
                       std::unique_ptr<platform::Resampler> resampler)
    : m_decoder(std::move(decoder)),
      m_format(format),
      m_resampler(std::move(resampler)),
      m_sameChannels(m_decoder->Channels() == format.channels &&
                     (format.channels == 1 || m_decoder->FrontRight() == 1)) {
    if (!m_sameChannels) m_native.resize(kPieceFrames * m_decoder->Channels());
    if (m_resampler) {
        m_piece.resize(kPieceFrames * format.channels);
        m_converted.resize(m_resampler->MaxOutFrames() * format.channels);
    }
}

// Keeps the front pair and drops further channels. A mono slot gets their average, summed as int
// so that 30000 and 20000 give 25000 without overflow; a mono source is copied as it is.
void SlotReader::Convert(const int16_t* in, size_t n, int16_t* out) const {
    const int dc = m_format.channels, sc = m_decoder->Channels();
    const int right = m_decoder->FrontRight();
    for (size_t i = 0; i < n; ++i) {
        const int16_t* f = &in[i * sc];
        if (dc == 2) {
            out[2 * i] = f[0];
            out[2 * i + 1] = f[right];
        } else {
            out[i] = sc == 1 ? f[0] : static_cast<int16_t>((f[0] + f[right]) / 2);
        }
    }
}

// Fills dst until it has enough frames or the sound ends, so a short count means the end, or a
// rewind that failed, which m_rewindFailed tells apart. Resampled frames that do not fit wait for
// the next call.
size_t SlotReader::Read(int16_t* dst, size_t frames, bool loop) {
    const int dc = m_format.channels;
    const size_t convertedCapacity = m_converted.size() / dc;
    m_rewindFailed = false;
    size_t done = 0;
    while (done < frames) {
        // Leftovers go out before more is decoded, which keeps the order. If a piece converts to
        // 1024 frames and 500 are wanted, the other 524 stay between m_convertedAt and
        // m_convertedEnd.
        if (m_convertedAt < m_convertedEnd) {
            const size_t n = std::min(frames - done, m_convertedEnd - m_convertedAt);
            std::copy_n(m_converted.data() + m_convertedAt * dc, n * dc, dst + done * dc);
            m_convertedAt += n;
            done += n;
            continue;
        }
        // At the slot's rate a piece goes straight to dst; otherwise through the resampler,
        // which is always given whole pieces so that its buffers keep their first size.
        const size_t want = m_resampler ? kPieceFrames : std::min(frames - done, kPieceFrames);
        int16_t* slotFrames = m_resampler ? m_piece.data() : dst + done * dc;
        const size_t got = m_decoder->Read(m_sameChannels ? slotFrames : m_native.data(), want);
        if (got > 0) {
            // Counts source frames since the last rewind. A looping file that yields none would
            // otherwise be rewound for ever.
            m_passFrames += got;
            if (!m_sameChannels) Convert(m_native.data(), got, slotFrames);
            if (!m_resampler) {
                done += got;
                continue;
            }
            m_convertedAt = 0;
            m_convertedEnd =
                m_resampler->Convert(m_piece.data(), got, m_converted.data(), convertedCapacity);
            continue;
        }
        // The end of the file. A loop starts it again unless it gave nothing at all.
        if (loop && m_passFrames > 0) {
            // The resampler is neither drained nor reset at this point, so the end of one pass
            // runs into the start of the next without a break.
            if (Rewind()) continue;
            m_rewindFailed = true;
            break;
        }
        // Without a loop, the resampler may still hold the last frames, so it is drained once. The
        // next round hands those out, meets the end again and stops here because m_drained is set.
        if (loop || !m_resampler || m_drained) break;
        m_drained = true;
        m_convertedAt = 0;
        m_convertedEnd = m_resampler->Drain(m_converted.data(), convertedCapacity);
    }
    return done;
}

// On failure nothing is changed. m_drained is set only when there is a resampler, so the reset
// below needs no null test.
bool SlotReader::Rewind() {
    if (!m_decoder->Rewind()) return false;
    m_passFrames = 0;
    // A sound that had ended and now loops starts its conversion afresh.
    if (m_drained) {
        m_resampler->Reset();
        m_drained = false;
    }
    return true;
}

}  // namespace qor
