// The window's own controls drawn with Dear ImGui: the menu bar with its menus, the dialogs and
// the message boxes, each a modal loop over the game's picture, and the menu bar as it shows
// while closed.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/imgui_canvas.h"
#include "platform/message_box.h"
#include "platform/window_ui.h"

namespace qor::platform {

// Where a modal loop's frames come from and go to: the real window, or a script of a test.
class IUiFrames {
  public:
    virtual ~IUiFrames() = default;
    // Waits for the next frame's events (the window's close request is kept from them); false
    // when the loop must end now (the window lost the focus, or a script ran out).
    virtual bool Next(std::vector<SDL_Event>& events) = 0;
    // Seconds since the last frame.
    virtual float Elapsed() = 0;
    virtual void Show(SDL_Surface* frame) = 0;
};

class WindowUi {
  public:
    // A window of width x height; null when no Japanese font is found.
    static std::unique_ptr<WindowUi> Create(int width, int height);
    ~WindowUi();

    void Resize(int width, int height);
    // The 800x600 picture (B, G, R, X) the controls are drawn over, and where it lies.
    void SetPicture(const uint32_t* pixels, SDL_Rect where);
    void SetMenuBar(const MenuBar& bar);
    void PlaceMenuBar(MenuBarPlace place) { m_place = place; }
    // The closed menu bar, `width` x kMenuBarHeight pixels (B, G, R, X), drawn when its entries
    // or its width change.
    const std::vector<uint32_t>& ClosedBar(int width);

    // Each runs until it is answered, closed or done.
    BoxAnswer ShowBox(IUiFrames& frames, const std::string& captionUtf8,
                      const std::string& textUtf8, BoxButtons buttons);
    // Opens the first menu of the bar (the click among `opening` chooses, or `keyboard` opens it
    // at once) and runs until the menus close; the command of the item clicked, or 0.
    int RunMenu(IUiFrames& frames, const std::vector<SDL_Event>& opening, bool keyboard);
    void RunDialog(IUiFrames& frames, Dialog& dialog, IDialogHandler& handler);

  private:
    struct Box;
    WindowUi() = default;
    // One frame of everything open: the picture, the bar, the menu, the dialog and the box.
    void Frame(IUiFrames& frames);
    void DrawBackground();
    bool Feed(IUiFrames& frames);

    std::unique_ptr<ImGuiCanvas> m_canvas, m_barCanvas;
    SDL_Texture* m_picture = nullptr;           // on the canvas's renderer
    SDL_Texture* m_barTexture = nullptr;        // the closed bar, on the canvas's renderer
    SDL_Renderer* m_textureRenderer = nullptr;  // the renderer both were made for
    SDL_Rect m_pictureRect{0, 0, 800, 600};
    const uint32_t* m_pixels = nullptr;
    MenuBar m_bar;  // labels in UTF-8
    MenuBarPlace m_place = MenuBarPlace::None;
    std::vector<uint32_t> m_closedBar;
    int m_closedBarWidth = 0;
    bool m_closedBarStale = true;

    // What the current frame draws and what it reported.
    bool m_menuLive = false;
    bool m_openMenuNow = false;
    int m_menuClicked = 0;
    Dialog* m_dialog = nullptr;
    std::vector<int> m_dialogEvents;
    bool m_dialogCancel = false;
    Box* m_box = nullptr;
};

}  // namespace qor::platform
