// PNG files for shots and the tools: pixels are B, G, R, X (or A) in memory, as the engine keeps
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::platform {

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row after row
    bool hasAlpha = false;
};

// Writes an RGB PNG (alpha dropped) or, with withAlpha, an RGBA one.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int pitchPixels, bool withAlpha = false);
std::optional<PngImage> ReadPng(const std::string& path);

}  // namespace qor::platform
