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

bool IsWhole(const SDL_Rect& where) {
    return where.w == kWidth && where.h == kHeight;
}

// A streaming texture of the given size on `renderer`, made again when the size changes.
class SizedTexture {
  public:
    SizedTexture() = default;
    SizedTexture(const SizedTexture&) = delete;
    SizedTexture& operator=(const SizedTexture&) = delete;
    ~SizedTexture() { Drop(); }
    SDL_Texture* For(SDL_Renderer* renderer, int w, int h) {
        if (m_texture && (m_w != w || m_h != h)) Drop();
        if (!m_texture) {
            m_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, w, h);
            m_w = w;
            m_h = h;
        }
        return m_texture;
    }
    void Drop() {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }

  private:
    SDL_Texture* m_texture = nullptr;
    int m_w = 0, m_h = 0;
};

// An accelerated renderer: the picture lives in a streaming texture; every present draws the whole
// texture (a GPU does that for nothing).
class TexturePresenter final : public SdlPresenter {
  public:
    TexturePresenter(SDL_Renderer* renderer, SDL_Texture* texture)
        : m_renderer(renderer), m_texture(texture) {}
    ~TexturePresenter() override {
        // The textures go before the renderer they were made on.
        m_bar.Drop();
        m_frame.Drop();
        SDL_DestroyTexture(m_texture);
        SDL_DestroyRenderer(m_renderer);
    }

    void Changed(const uint32_t* picture, Rect r) override {
        const SDL_Rect dr{r.x, r.y, r.width, r.height};
        SDL_UpdateTexture(m_texture, &dr, &picture[r.y * kWidth + r.x], kWidth * 4);
    }
    void ChangedAll() override {}
    void Present(const uint32_t*, const SDL_Rect& where, const BarPicture* bar) override {
        // Unscaled, the picture stays at its own size whatever the window's.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, &where);
        if (bar) {
            if (SDL_Texture* t = m_bar.For(m_renderer, bar->width, bar->height)) {
                SDL_UpdateTexture(t, nullptr, bar->pixels, bar->width * 4);
                const SDL_Rect to{0, 0, bar->width, bar->height};
                SDL_RenderCopy(m_renderer, t, nullptr, &to);
            }
        }
        SDL_RenderPresent(m_renderer);
    }
    void PresentFrame(SDL_Surface* frame) override {
        SDL_Texture* t = m_frame.For(m_renderer, frame->w, frame->h);
        if (!t) return;
        SDL_UpdateTexture(t, nullptr, frame->pixels, frame->pitch);
        SDL_RenderCopy(m_renderer, t, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }
    const char* Name() const override { return "accelerated"; }

  private:
    SDL_Renderer* m_renderer;
    SDL_Texture* m_texture;
    SizedTexture m_bar, m_frame;
};

// The window's own surface: changed rectangles are copied into it and only they are sent to the
// display. No GL context exists, so no rasteriser threads run and nothing is drawn while nothing
// changes.
class SurfacePresenter final : public SdlPresenter {
  public:
    explicit SurfacePresenter(SDL_Window* window) : m_window(window) {}

    void Changed(const uint32_t*, Rect r) override {
        if (m_all) return;
        if (m_rects.size() == kMaxRects) {
            m_all = true;
            return;
        }
        m_rects.push_back({r.x, r.y, r.width, r.height});
    }
    void ChangedAll() override { m_all = true; }

    void Present(const uint32_t* picture, const SDL_Rect& where, const BarPicture* bar) override {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target) return;
        if (target != m_target) {  // a new surface (first use, or the window changed size)
            m_target = target;
            m_all = true;
        }
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture), kWidth, kHeight, 32,
                                               kWidth * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        if (m_all || !IsWhole(where)) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            SDL_Rect to = where;
            if (IsWhole(where))
                SDL_BlitSurface(source, nullptr, target, &to);
            else
                SDL_BlitScaled(source, nullptr, target, &to);
            DrawBar(target, bar);
            SDL_UpdateWindowSurface(m_window);
        } else if (!m_rects.empty()) {
            bool underBar = false;
            for (SDL_Rect& r : m_rects) {
                SDL_Rect to{r.x + where.x, r.y + where.y, r.w, r.h};
                SDL_BlitSurface(source, &r, target, &to);
                r = to;
                underBar = underBar || (bar && r.y < bar->height);
            }
            // What was drawn under a bar over the picture goes under it again.
            if (underBar) {
                DrawBar(target, bar);
                m_rects.push_back({0, 0, bar->width, bar->height});
            }
            SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(),
                                         static_cast<int>(m_rects.size()));
        }
        SDL_FreeSurface(source);
        m_rects.clear();
        m_all = false;
    }

    void PresentFrame(SDL_Surface* frame) override {
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target) return;
        m_target = target;
        SDL_BlitSurface(frame, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(m_window);
        m_all = true;  // what the frame covered comes back whole
    }
    const char* Name() const override { return "software"; }

  private:
    // Beyond this many rectangles in one present the whole picture goes.
    static constexpr size_t kMaxRects = 32;

    static void DrawBar(SDL_Surface* target, const BarPicture* bar) {
        if (!bar) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(bar->pixels),
                                                            bar->width, bar->height, 32,
                                                            bar->width * 4, SDL_PIXELFORMAT_RGB888);
        if (!s) return;
        SDL_BlitSurface(s, nullptr, target, nullptr);
        SDL_FreeSurface(s);
    }

    SDL_Window* m_window;
    SDL_Surface* m_target = nullptr;
    std::vector<SDL_Rect> m_rects;
    bool m_all = true;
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
