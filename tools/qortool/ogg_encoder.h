// Ogg Vorbis encoding of 16-bit PCM with libvorbisenc, for the tools, the demo and the tests.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "base/byte_writer.h"

namespace qortool {

// Empty when the encoder refuses the format.
inline std::vector<uint8_t> EncodeOgg(std::span<const int16_t> pcm, int channels, long rate,
                                      float quality = 0.3f, int serial = 1) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        // Only vi has been set up at this point, so it is all there is to release.
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    // A page's header and body are separate buffers owned by the stream, so they are copied out
    // before the next call on it.
    auto put = [&](const ogg_page& pg) {
        out.insert(out.end(), pg.header, pg.header + pg.header_len);
        out.insert(out.end(), pg.body, pg.body + pg.body_len);
    };
    {
        // A Vorbis stream opens with three header packets. Flushing forces them out even when the
        // page is not full, so that audio data begins on a fresh page.
        ogg_packet h, hc, hcode;
        vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
        ogg_stream_packetin(&os, &h);
        ogg_stream_packetin(&os, &hc);
        ogg_stream_packetin(&os, &hcode);
        ogg_page pg;
        while (ogg_stream_flush(&os, &pg)) put(pg);
    }
    // Counts samples per channel; a trailing incomplete frame is left out.
    const size_t frames = pcm.size() / channels;
    constexpr size_t kChunk = 4096;
    bool eos = false;
    for (size_t at = 0; !eos;) {
        const size_t n = std::min(kChunk, frames - at);
        // Writing zero samples tells the encoder that the input has ended, so the pass after the
        // last chunk is the one that drains it. Empty input goes straight to that pass.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            // The encoder wants one float array per channel, while pcm is interleaved: in stereo,
            // the right sample of frame 5 is pcm[11]. Dividing by 32768 maps -32768 to -1.0.
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = pcm[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                ogg_page pg;
                while (ogg_stream_pageout(&os, &pg)) {
                    put(pg);
                    if (ogg_page_eos(&pg)) eos = true;
                }
            }
        }
        // If draining did not yield a page marked as the last, whatever is still buffered is
        // flushed and the loop ends here.
        if (n == 0 && !eos) {
            ogg_page pg;
            while (ogg_stream_flush(&os, &pg)) put(pg);
            eos = true;
        }
    }
    // Released in reverse order of setup, with vi last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A RIFF wave file of 16-bit PCM.
inline std::vector<uint8_t> EncodeWave(std::span<const int16_t> pcm, int channels, uint32_t rate) {
    std::vector<uint8_t> out;
    qor::ByteWriter w(out);
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    w.Text("RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36.
    w.U32(36 + bytes);
    w.Text("WAVE");
    w.Text("fmt ");
    w.U32(16);
    w.U16(1);
    w.U16(static_cast<uint16_t>(channels));
    w.U32(rate);
    // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
    w.U32(rate * channels * 2);
    w.U16(static_cast<uint16_t>(channels * 2));
    w.U16(16);
    w.Text("data");
    w.U32(bytes);
    for (int16_t s : pcm) w.I16(s);
    return out;
}

}  // namespace qortool
