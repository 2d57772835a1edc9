// The three display modes: windowed (the menu bar above the picture), full screen at 800x600 (an
// exclusive full-screen window in that mode) and full screen scaled (the 4:3 picture fitted on
// black); the switches between them, the menu bar over the picture in full screen, and full
// screen given up while another program has the focus.
#pragma once

#include "graphics/display_device.h"
#include "graphics/virtual_screen.h"
#include "persistence/system_settings.h"

namespace qor {

class Engine;

// How full screen shows on a display: at 800x600 when the settings ask for the resolution change
// and the display has that mode, else scaled; where the picture lies on the display; how far
// the key manager counts the mouse as inside.
struct FullScreenChoice {
    DisplayMethod method = DisplayMethod::FullScreenApi;
    Rect picture;
    int boundsWidth = 800, boundsHeight = 600;
};
FullScreenChoice ChooseFullScreen(int methodSetting, Rect display, bool displayHas800x600);
// The windowed mode at start-up needs the setting and a display not exactly 800 pixels wide.
bool StartsWindowed(const SystemSettings& settings, Rect display);

class DisplayModes {
  public:
    DisplayModes(Engine& engine, platform::Platform& platform, CDisplayDevice& device)
        : m_e(engine), m_device(device), m_presenter(platform) {}

    // At start-up, the window still hidden: windowed with the menu bar above the picture and
    // the window centred, or full screen.
    void ApplyAtStart();
    bool FullScreen() const;
    // Menu 300, the maximise box and Alt+Enter.
    void Toggle();
    // Full screen: the menu bar over the top of the picture, or not.
    void ShowMenuBarOverPicture(bool shown);
    bool MenuBarOverPicture() const { return m_menuOver; }

    // Another program got the focus: full screen is left and the window minimised (not while a
    // dialog is open or the program closes).
    void OnOtherProgramActive(bool dialogOpen, bool closing);
    // The window was activated (`minimised`: it still is) or restored from the task bar: what
    // was left for another program comes back.
    void OnActivated(bool minimised);
    void OnRestored(bool minimised);
    void OnMaximise();

  private:
    void Enter();
    void Leave();
    // The method's effect on the screens, the mouse and the menu bar.
    void Apply(const FullScreenChoice& choice);

    Engine& m_e;
    CDisplayDevice& m_device;
    // Made the first time the scaled method is used, then kept.
    CD3DPresenter m_presenter;
    bool m_menuOver = false;
    bool m_minimisedOutOfFullScreen = false;
};

}  // namespace qor
