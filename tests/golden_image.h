// Golden images: a picture compared by its B, G, R bytes with a reference PNG under tests/golden/.
// With QOR_UPDATE_GOLDEN=1 in the environment the reference is written instead (look at it before
// committing it); on a mismatch the picture is written beside the build for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/png_io.h"

namespace qortest {

inline bool UpdatingGolden() {
    const char* e = std::getenv("QOR_UPDATE_GOLDEN");
    return e && e[0] == '1';
}

inline std::string GoldenPath(const std::string& name) {
    return std::string(QOR_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

// `pixels` are B, G, R, X with a pitch of `pitchPixels`; the fourth byte is not compared. `ref`
// is the reference PNG's full path.
inline ::testing::AssertionResult MatchesGoldenFile(const std::string& ref, const uint32_t* pixels,
                                                    int width, int height, int pitchPixels) {
    const std::string name = std::filesystem::path(ref).stem().string();
    if (UpdatingGolden()) {
        std::filesystem::create_directories(std::filesystem::path(ref).parent_path());
        if (!qor::platform::WritePng(ref, pixels, width, height, pitchPixels))
            return ::testing::AssertionFailure() << "cannot write " << ref;
        return ::testing::AssertionSuccess();
    }
    const auto png = qor::platform::ReadPng(ref);
    if (!png)
        return ::testing::AssertionFailure()
               << "no reference " << ref << " (run with QOR_UPDATE_GOLDEN=1 to make it)";
    if (png->width != width || png->height != height)
        return ::testing::AssertionFailure()
               << name << ": reference is " << png->width << "x" << png->height << ", picture "
               << width << "x" << height;
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (((pixels[y * pitchPixels + x] ^ png->pixels[y * width + x]) & 0xFFFFFF) != 0) {
                if (differing++ == 0) firstX = x, firstY = y;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::string actual = std::string(QOR_BINARY_DIR) + "/golden-actual-" + name + ".png";
    qor::platform::WritePng(actual, pixels, width, height, pitchPixels);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ, the first at (" << firstX << ", "
           << firstY << "); the picture is in " << actual;
}

// The reference tests/golden/NAME.png.
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const uint32_t* pixels,
                                                int width, int height, int pitchPixels) {
    return MatchesGoldenFile(GoldenPath(name), pixels, width, height, pitchPixels);
}

}  // namespace qortest
