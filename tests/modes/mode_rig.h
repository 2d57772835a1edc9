// A program mode's surroundings for tests: the headless platform's input state, a key manager,
// the screens, a font of boxes, the game folder, and a host whose pump plays a script of input
// steps by pump count and hands the queued messages to the running mode, as the window would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/picture_writer.h"
#include "modes/prog_mode.h"
#include "platform/platform.h"
#include "test_support.h"
#include "text/box_rasteriser.h"

namespace qortest {

class FakeModeHost final : public qor::IModeHost {
  public:
    explicit FakeModeHost(qor::platform::Platform& platform) : m_platform(platform) {}

    bool Pump() override {
        ++pumps;
        const auto [first, last] = steps.equal_range(pumps);
        for (auto it = first; it != last; ++it) it->second();
        while (auto m = m_platform.queue().Take()) {
            messages.push_back(*m);
            if (mode) mode->HandleMessage(*m);
        }
        m_platform.clock().SleepMs(1);
        return !programClosed && pumps < kMaxPumps;
    }
    void SoundFrameStep() override { ++soundSteps; }
    qor::Point CursorScene() override {
        return {m_platform.input().cursorX, m_platform.input().cursorY};
    }
    void WarpCursor(qor::Point p) override {
        warps.push_back(p);
        m_platform.input().cursorX = p.x;
        m_platform.input().cursorY = p.y;
    }
    qor::Rect PictureAreaInWindow(qor::Rect r) override { return r; }

    // What happens at a pump, by its number (counted from 1).
    std::multimap<int, std::function<void()>> steps;
    qor::IWinHook* mode = nullptr;
    bool programClosed = false;
    int pumps = 0, soundSteps = 0;
    std::vector<qor::Point> warps;
    std::vector<qor::platform::Message> messages;
    // A test whose mode never ends stops here.
    static constexpr int kMaxPumps = 20000;

  private:
    qor::platform::Platform& m_platform;
};

struct ModeRig {
    ModeRig() : game(dir / "game") {
        std::filesystem::create_directories(game);
        qor::platform::RunOptions o;
        o.headless = true;
        o.traceFile = dir / "trace.txt";
        platform = qor::platform::CreateHeadlessPlatform(o);
        keys = std::make_unique<qor::CKeyManager>(*platform);
        screens = std::make_unique<qor::VirtualScreens>(*platform, nullptr);
        screens->Create();
        host = std::make_unique<FakeModeHost>(*platform);
        modeScreen.Create(qor::kVsWidth, qor::kVsHeight, nullptr);
        font = std::make_unique<qor::CAntiFont>(rasteriser, boxes);
        font->Init();
        pictures = std::make_unique<qor::PictureLoader>(*platform, resources, game);
        resources.OpenArchives(game);
    }

    qor::ModeLinks Links() {
        return {*platform, *host, *keys, *screens, modeScreen, *font, resources, *pictures, game};
    }

    // Input steps, by the pump they happen at.
    void At(int pump, std::function<void()> step) { host->steps.emplace(pump, std::move(step)); }
    void Move(int pump, int x, int y) {
        At(pump, [this, x, y] {
            platform->input().cursorX = x;
            platform->input().cursorY = y;
        });
    }
    void Key(int pump, uint8_t scanCode, bool down) {
        At(pump, [this, scanCode, down] { platform->input().keys[scanCode] = down; });
    }
    void Button(int pump, int button, bool down) {
        At(pump, [this, button, down] { platform->input().buttons[button] = down; });
    }
    // A click of the left (0) or right (1) button at (x, y): moved, pressed, released.
    void Click(int pump, int x, int y, int button = 0) {
        Move(pump, x, y);
        Button(pump + 2, button, true);
        Button(pump + 4, button, false);
    }
    // A key pressed and released.
    void Tap(int pump, uint8_t scanCode) {
        Key(pump, scanCode, true);
        Key(pump + 2, scanCode, false);
    }

    // A picture of the game's grp folder: one flat colour (0xAARRGGBB), or as drawn by `paint`.
    void Picture(const std::string& name, int kind, int w, int h, uint32_t argb,
                 const std::function<void(qor::RgbaImage&)>& paint = {}) {
        qor::RgbaImage image{w, h, std::vector<uint32_t>(size_t(w) * h, argb)};
        if (paint) paint(image);
        const std::vector<uint8_t> bytes = qor::EncodePicture(kind, image).file;
        WriteFile(game + "/grp/" + name, std::string(bytes.begin(), bytes.end()));
    }

    std::vector<std::string> Events(const std::string& kind) const {
        return TraceEvents(dir / "trace.txt", kind);
    }

    TempDir dir;
    const std::string game;
    std::unique_ptr<qor::platform::Platform> platform;
    std::unique_ptr<qor::CKeyManager> keys;
    std::unique_ptr<qor::VirtualScreens> screens;
    std::unique_ptr<FakeModeHost> host;
    qor::CBuffer modeScreen;
    qor::testing::BoxRasteriser rasteriser;
    qor::testing::RecordingBoxes boxes;
    std::unique_ptr<qor::CAntiFont> font;
    qor::ResourceState resources;
    std::unique_ptr<qor::PictureLoader> pictures;
};

}  // namespace qortest
