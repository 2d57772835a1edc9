// IProgMode: a program mode, a full-screen screen with a modal loop of its own that runs inside a
// frame until the player leaves it and hands its result to the caller.
//
// A mode is one class derived from IProgMode: it draws its pictures into the mode screen in Init,
// animates in Frame and answers the player's keys in the handlers. The engine runs it as a modal
// step (menus greyed, the mode in the window's hook list) through its own runner, which makes what
// the mode needs, calls Start and frees it again.
#pragma once

#include <cstdint>
#include <string_view>

#include "input/logical_keys.h"
#include "input/win_hook.h"
#include "modes/mode_host.h"

namespace qor {

class IProgMode : public IWinHook {
  public:
    explicit IProgMode(const ModeLinks& links) : m_links(links) {}

    // The mode's name in the trace: save, load, cg, replay, music, endings, confirm, movie, logo.
    virtual std::string_view Name() const = 0;

    // The window's messages while the mode runs: a paint shows the mode's picture again; a close
    // ends the mode with state -1 and is taken (the caller posts it again once the mode has left).
    intptr_t HandleMessage(const platform::Message& m) override;
    // Clears the mouse position and the state, runs Init and then the loop; the state. The mode's
    // picture is the current screen meanwhile. The trace says "mode NAME" and then "mode NAME end
    // STATE".
    int Start();
    // The modal loop: once a frame Frame, the sound's frame step and the handler of the first
    // input present (decide, cancel, up, down, left, right, control), until running is 0.
    int Run();
    // Shows a rectangle of the mode's picture, unless the mode failed (state -1).
    void Paint(Rect r);

    // A close arrived while the mode ran. Cleared on every entry, so that a declined quit does
    // not keep the mode from opening again.
    bool QuitFlag() const { return m_quit; }
    void ClearQuitFlag() { m_quit = false; }
    int State() const { return m_state; }

  protected:
    virtual void Init() = 0;
    virtual void Frame() = 0;
    virtual void OnDecide() = 0;
    virtual void OnCancel() = 0;
    virtual void OnUp() = 0;
    virtual void OnDown() = 0;
    virtual void OnLeft() = 0;
    virtual void OnRight() = 0;
    virtual void OnCtrl() = 0;

    // One pass of the pump: a message, the input, the pacing. False once running is 0; a program
    // that closes ends the mode with -1.
    bool Pump();
    // Pumps until the logical key is released (or the mode ends).
    void WaitRelease(uint32_t key);
    bool Pressed(uint32_t key) { return m_links.keys.IsPressed(key) != 0; }
    // The game's front screen is the current screen again, or the mode's picture.
    void ShowGameScreen(bool game);

    ModeLinks m_links;
    int m_running = 0;
    int m_state = 0;
    Point m_mouse;  // the cursor in picture coordinates, every pump
    bool m_quit = false;

  private:
    CBuffer* m_gameScreen = nullptr;
};

}  // namespace qor
