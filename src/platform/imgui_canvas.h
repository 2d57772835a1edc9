// Dear ImGui drawn by SDL's software renderer into a surface of its own: the same pixels whatever
// presents them, and a canvas that works offscreen for tests.
#pragma once

#include <SDL.h>

#include <memory>

struct ImGuiContext;
struct ImFontAtlas;

namespace qor::platform {

class ImGuiCanvas {
  public:
    // The Japanese font's pixel size, and the height of a menu bar drawn with it.
    static constexpr float kFontPixels = 18.0f;
    static constexpr int kMenuBarHeight = 24;

    // A canvas of width x height; `shareFontsWith` lends another canvas's font (made once).
    // Null when no Japanese font is found or the renderer cannot be made.
    static std::unique_ptr<ImGuiCanvas> Create(int width, int height,
                                               const ImGuiCanvas* shareFontsWith = nullptr);
    ~ImGuiCanvas();
    ImGuiCanvas(const ImGuiCanvas&) = delete;
    ImGuiCanvas& operator=(const ImGuiCanvas&) = delete;

    // A new size: the surface and the renderer are made again (false when that fails).
    bool Resize(int width, int height);
    int Width() const { return m_surface->w; }
    int Height() const { return m_surface->h; }
    // B, G, R, X pixels of what was drawn last.
    SDL_Surface* Surface() const { return m_surface; }
    SDL_Renderer* Renderer() const { return m_renderer; }

    // Hands an event of the window (mouse, keys, text) to ImGui. A press and its release that
    // come within one frame still count as a press in that frame.
    void Feed(const SDL_Event& e);
    // Makes this canvas's ImGui the current one and starts a frame `seconds` after the last.
    void NewFrame(float seconds);
    // Clears the surface to black; the caller may then draw behind ImGui's windows.
    void Clear();
    // Ends the frame and draws ImGui's windows over what the renderer holds.
    void Render();

  private:
    ImGuiCanvas() = default;
    bool MakeRenderer(int width, int height);
    void MakeCurrent() const;

    ImGuiContext* m_context = nullptr;
    ImFontAtlas* m_fonts = nullptr;
    bool m_ownsFonts = false;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_fontTexture = nullptr;
    bool m_buttonPressed[3] = {}, m_buttonHeld[3] = {};
    bool m_keyPressed[SDL_NUM_SCANCODES] = {}, m_keyHeld[SDL_NUM_SCANCODES] = {};
};

}  // namespace qor::platform
