// libpng reading and writing.
#include "platform/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace qor::platform {

// Writes pixels to a PNG row by row through libpng's write structs, and reads one back in a single
// piece through its simplified png_image calls. The two functions share no state and report
// failure only by their return value. Both sides work on 0xAARRGGBB values, so what ReadPng
// returns can go straight to WritePng with a pitch equal to the width.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int pitchPixels, bool withAlpha) {
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also catches a failed png, since info then stays null.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    // With no error handlers given, libpng reports errors by jumping back here. The row buffer is
    // built before this point, so the return still frees it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * pitchPixels;
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];
            // Shifting the value gives R, G, B whatever the machine's byte order: 0x80FF4020
            // becomes FF 40 20, then 80 with alpha.
            row[x * channels + 0] = (p >> 16) & 0xFF;
            row[x * channels + 1] = (p >> 8) & 0xFF;
            row[x * channels + 2] = p & 0xFF;
            if (withAlpha) row[x * channels + 3] = (p >> 24) & 0xFF;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(fp) == 0;
}

std::optional<PngImage> ReadPng(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return std::nullopt;
    PngImage out;
    out.width = img.width;
    out.height = img.height;
    // Taken before the format is overwritten below, as BGRA itself carries the alpha flag.
    out.hasAlpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    img.format = PNG_FORMAT_BGRA;
    out.pixels.resize(static_cast<size_t>(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

}  // namespace qor::platform
