// Drawing Dear ImGui's output with an SDL renderer, and the modal message box built on it.
#pragma once

#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/sdl_presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace qor::platform {

// Dear ImGui set up on the window's renderer with a Japanese font; shows modal boxes over the
// game's picture (drawn first each frame). One per window, made when the first box is shown.
class ImGuiBoxHost {
  public:
    // Null when no Japanese font is found or the font texture cannot be made; the caller then
    // falls back to the system's box.
    // `presenter` shows each frame the renderer drew.
    static std::unique_ptr<ImGuiBoxHost> Create(SDL_Window* window, SDL_Renderer* renderer,
                                                SdlPresenter& presenter);
    ~ImGuiBoxHost();
    ImGuiBoxHost(const ImGuiBoxHost&) = delete;
    ImGuiBoxHost& operator=(const ImGuiBoxHost&) = delete;

    // The picture goes where the window shows it (`where`, or the whole window when null: the
    // scaled method's fit rectangle keeps it at 4:3); the box is centred on the window at its own
    // size, so the mouse needs no mapping.
    BoxAnswer Show(SDL_Texture* picture, const SDL_Rect* where, const std::string& captionUtf8,
                   const std::string& textUtf8, BoxButtons buttons);

  private:
    ImGuiBoxHost(SDL_Renderer* renderer, SDL_Texture* fontTexture, SdlPresenter& presenter)
        : m_renderer(renderer), m_fontTexture(fontTexture), m_presenter(presenter) {}
    void Present();

    SDL_Renderer* m_renderer;
    SDL_Texture* m_fontTexture;
    SdlPresenter& m_presenter;
};

}  // namespace qor::platform
