// The two presenters of the SDL window and the choice between them.
#include "platform/sdl_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace qor::platform {

namespace {

constexpr int kWidth = 800, kHeight = 600;

// An accelerated renderer: the picture lives in a streaming texture; every present draws the whole
// texture (a GPU does that for nothing).
class TexturePresenter final : public SdlPresenter {
  public:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture)
        : m_renderer(renderer), m_texture(texture) {}
    ~TexturePresenter() override {
        SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
    }

    void Changed(const uint32_t* picture, Rect r) override {
        const SDL_Rect dr{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(m_texture, &dr, &picture[r.y * kWidth + r.x], kWidth * 4);
    }
    void ChangedAll() override {}
    void Present(const uint32_t*, const SDL_Rect* fit) override {
        // Unscaled, the picture stays at its own size whatever the window's.
        const SDL_Rect whole{0, 0, kWidth, kHeight};
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, fit ? fit : &whole);
        SDL_RenderPresent(m_renderer);
    }
    SDL_Renderer* BoxRenderer(const uint32_t*, SDL_Texture*& texture) override {
        texture = m_texture;
        return m_renderer;
    }
    void PresentBox() override {}
    const char* Name() const override { return "accelerated"; }

  private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture;
};

// The window's own surface: changed rectangles are copied into it and only they are sent to the
// display. No GL context exists, so no rasteriser threads run and nothing is drawn while nothing
// changes. Boxes get a software renderer on the same surface when they need one.
class SurfacePresenter final : public SdlPresenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}
    ~SurfacePresenter() override { DropBoxRenderer(); }

    void Changed(const uint32_t*, Rect r) override {
        if (m_all) return;
        if (m_rects.size() == kMaxRects) {
            m_all = true;
            return;
        }
        m_rects.push_back({r.x, r.y, r.width, r.height});
    }
    void ChangedAll() override { m_all = true; }

    void Present(const uint32_t* picture, const SDL_Rect* fit) override {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target) return;
        if (target != m_target) {  // a new surface (first use, or the window changed size)
            m_target = target;
            m_all = true;
            DropBoxRenderer();
        }
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture), kWidth, kHeight, 32,
                                               kWidth * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        if (fit) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            SDL_Rect to = *fit;
            SDL_BlitScaled(source, nullptr, target, &to);
            SDL_UpdateWindowSurface(m_window);
        } else if (m_all) {
            SDL_Rect whole{0, 0, kWidth, kHeight};
            SDL_BlitSurface(source, &whole, target, &whole);
            SDL_UpdateWindowSurface(m_window);
        } else if (!m_rects.empty()) {
            for (SDL_Rect r : m_rects) {
                SDL_Rect to = r;
                SDL_BlitSurface(source, &r, target, &to);
            }
            SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(),
                                         static_cast<int>(m_rects.size()));
        }
        SDL_FreeSurface(source);
        m_rects.clear();
        m_all = false;
    }

    SDL_Renderer* BoxRenderer(const uint32_t* picture, SDL_Texture*& texture) override {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target) return nullptr;
        if (target != m_target || !m_boxRenderer) {
            DropBoxRenderer();
            m_target = target;
            m_boxRenderer = SDL_CreateSoftwareRenderer(target);
            if (m_boxRenderer)
                m_boxTexture = SDL_CreateTexture(m_boxRenderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
            if (!m_boxTexture) DropBoxRenderer();
            if (!m_boxRenderer) return nullptr;
        }
        SDL_UpdateTexture(m_boxTexture, nullptr, picture, kWidth * 4);
        texture = m_boxTexture;
        m_all = true;  // what the box covered comes back whole
        return m_boxRenderer;
    }
    void PresentBox() override { SDL_UpdateWindowSurface(m_window); }
    const char* Name() const override { return "software"; }

  private:
    // Beyond this many rectangles in one present the whole picture goes.
    static constexpr size_t kMaxRects = 32;

    void DropBoxRenderer() {
        if (m_boxTexture) SDL_DestroyTexture(m_boxTexture);
        if (m_boxRenderer) SDL_DestroyRenderer(m_boxRenderer);
        m_boxTexture = nullptr;
        m_boxRenderer = nullptr;
    }

    SDL_Window* m_window;
    SDL_Surface* m_target = nullptr;
    std::vector<SDL_Rect> m_rects;
    bool m_all = true;
    SDL_Renderer* m_boxRenderer = nullptr;
    SDL_Texture* m_boxTexture = nullptr;
};

// Whether the display renders directly on a GPU: an X server without the DRI extensions (a
// virtual one) can only give GL through a CPU rasteriser. Other video drivers are taken to have
// a GPU.
bool DirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    int opcode = 0, event = 0, error = 0;
    Display* display = info.info.x11.display;
    return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(display, "DRI2", &opcode, &event, &error);
}

std::unique_ptr<SdlPresenter> MakeTexturePresenter(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!texture) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<TexturePresenter>(renderer, texture);
}

}  // namespace

std::unique_ptr<SdlPresenter> CreatePresenter(SDL_Window* window) {
    const char* choice = std::getenv("QOR_RENDERER");
    const bool software = choice && std::strcmp(choice, "software") == 0;
    const bool accelerated = choice && std::strcmp(choice, "accelerated") == 0;
    if (accelerated || (!software && DirectRendering(window))) {
        if (auto p = MakeTexturePresenter(window)) return p;
    }
    // The window's surface must not be backed by a GL texture either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) return nullptr;
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace qor::platform
