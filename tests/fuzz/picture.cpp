// Fuzz target: the picture decoder on arbitrary files, in every load form, and what is done with
// a decoded picture (conversion to an image, mono, drawing its pixels).
#include "graphics/picture.h"

#include <cstdint>

#include "graphics/blit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    for (const qor::DecodeOptions options :
         {qor::DecodeOptions{}, qor::DecodeOptions{.expand8 = true},
          qor::DecodeOptions{.mask = true}}) {
        qor::Picture pic;
        if (qor::DecodePicture(file, pic, options) != qor::DecodeStatus::Ok) continue;
        const qor::RgbaImage image = qor::ToImage(pic);
        qor::ApplyMono(pic, 1);
        for (int s = 0; s < pic.sequenceCount; ++s) pic.StepFrame(s, 0);
        if (pic.kind == qor::kKindColour || pic.kind == qor::kKindRunLength) {
            qor::CBuffer screen;
            screen.Create(64, 48, nullptr);
            qor::AlphaBlend(screen, pic.View(nullptr), {-3, -2, pic.width, pic.height, 0, 0});
        }
        (void)image;
    }
    qor::CBuffer dst;
    qor::DecodeRunLengthPicture(file, dst, nullptr);
    return 0;
}
