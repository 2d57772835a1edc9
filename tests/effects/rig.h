// A test rig for the screen effects: the four screens, a particle layer and a host whose clock,
// queue and composition the test drives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effects/screen_effects.h"
#include "graphics/blit.h"
#include "graphics/support.h"
#include "graphics/virtual_screen.h"
#include "script/operation_queue.h"

namespace qor::test {

// The picture before the change: an evening sky with a pale disc; after: a warm field under a
// dark grid. Both are plain functions of (x, y) so tests can name any pixel.
inline uint32_t OldPixel(int x, int y) {
    const int dx = x - 260, dy = y - 230;
    if (dx * dx + dy * dy < 110 * 110) return 0xF0E6B4u;  // R, G, B from the high byte: 0xRRGGBB
    const int b = 120 + y * 110 / 599, g = 40 + y * 90 / 599, r = 30 + x * 60 / 799;
    return static_cast<uint32_t>(b | (g << 8) | (r << 16));
}
inline uint32_t NewPixel(int x, int y) {
    if (x % 50 < 3 || y % 50 < 3) return 0x302818u;
    const int r = 230 - y * 80 / 599, g = 90 + x * 120 / 799, b = 40 + (x + y) % 50;
    return static_cast<uint32_t>(b | (g << 8) | (r << 16));
}

struct EffectsRig final : IScreenEffectsHost {
    TestPlatform platform;
    VirtualScreens screens{platform, nullptr};
    int effectsOff = 0;
    ParticleLayer particles{effectsOff, nullptr};
    OperationQueue queue;
    uint32_t now = 1000;
    bool skipping = false;
    int composed = 0, ended = 0, faded = 0, scenePending = 0, shown = 0;
    // A mask loader the test may set; without one no mask is found.
    std::function<bool(std::string_view, std::vector<uint8_t>&)> loadMask;
    std::unique_ptr<ScreenEffects> effects;

    EffectsRig() {
        screens.Create();
        Paint(screens.overlay, OldPixel);
        Paint(screens.scene, OldPixel);
        Paint(screens.base, OldPixel);
        Paint(screens.front, OldPixel);
        effects = std::make_unique<ScreenEffects>(screens, particles, *this);
    }

    uint32_t Now() override { return now; }
    bool FastForward() override { return skipping || effectsOff != 0; }
    void Compose(bool) override {
        ++composed;
        Paint(screens.overlay, NewPixel);
        Paint(screens.scene, NewPixel);
    }
    bool WindowShown() override { return false; }
    bool LoadMask(std::string_view name, std::vector<uint8_t>& plane) override {
        return loadMask && loadMask(name, plane);
    }
    void StartOperation(const Operation& op) override {
        if (queue.Current().kind == 0)
            queue.SetCurrent(op);
        else
            queue.Push(op);
    }
    void EndOperation() override {
        ++ended;
        queue.Pop();
    }
    void ShowWholeScreen() override { ++shown; }
    void SetScenePending() override { scenePending = 1; }
    void SetFaded(int f) override { faded = f; }

    template <class F>
    static void Paint(const CBuffer& b, F f) {
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) *b.Pixel(x, y) = f(x, y);
    }
    bool Running() const { return queue.Current().kind != 0; }
    // One update 33 ms after the previous one; false once no effect runs.
    bool Update() {
        if (!Running()) return false;
        now += 33;
        effects->Step(queue.Current());
        return true;
    }
    int RunToEnd(int limit = 1000) {
        int n = 0;
        while (Running() && n < limit) {
            Update();
            ++n;
        }
        return n;
    }
    uint32_t Front(int x, int y) const { return *screens.front.Pixel(x, y) & 0xFFFFFF; }
    bool FrontIs(uint32_t (*f)(int, int)) const {
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; x += 3)
                if (Front(x, y) != (f(x, y) & 0xFFFFFF)) return false;
        return true;
    }
};

inline int Channel(uint32_t px, int c) {
    return (px >> (8 * c)) & 0xFF;
}

}  // namespace qor::test
