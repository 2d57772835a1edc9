// Switching between the windowed mode and the two full-screen methods.
#include "app/display_modes.h"

#include "app/engine.h"
#include "app/qor_base.h"
#include "app/window.h"

namespace qor {

// Switches the game between a window and full screen, and picks the full-screen method from the
// setting and the display. Enter and Leave change the window, the menu and the display, and both
// finish in Apply, which passes the result to the screens, the key manager and the action host.
// The setting settings.windowed is the record of the current mode, so Toggle simply reads it. A
// separate flag remembers that full screen was given up for another program, so that it can come
// back once.
FullScreenChoice ChooseFullScreen(int methodSetting, Rect display, bool displayHas800x600) {
    if (methodSetting == 0 && displayHas800x600)
        return {DisplayMethod::FullScreenApi, {0, 0, kVsWidth, kVsHeight}, kVsWidth, kVsHeight};
    return {DisplayMethod::FullScreenScaled, ScaledFitRect(display.width, display.height),
            display.width, display.height};
}

// With the windowed setting on, a display 800 pixels wide still starts in full screen, and Enter
// then sets the setting to 0.
bool StartsWindowed(const SystemSettings& settings, Rect display) {
    return settings.windowed != 0 && display.width != 800;
}

bool DisplayModes::FullScreen() const {
    return m_e.settings.windowed == 0;
}

void DisplayModes::ApplyAtStart() {
    if (StartsWindowed(m_e.settings, m_e.platform.video().DesktopSize())) {
        Leave();
    } else {
        Enter();
    }
}

void DisplayModes::Toggle() {
    if (FullScreen())
        Leave();
    else
        Enter();
}

void DisplayModes::Enter() {
    platform::IVideo& video = m_e.platform.video();
    m_e.settings.windowed = 0;
    const Rect display = video.DesktopSize();
    FullScreenChoice choice = ChooseFullScreen(m_e.settings.fullScreenMethod, display,
                                               m_device.FindMode(kVsWidth, kVsHeight) >= 0);
    // A resolution change the display refuses leaves the scaled method.
    if (choice.method == DisplayMethod::FullScreenApi &&
        m_device.SetDisplayResolution(kVsWidth, kVsHeight, 1) != 0)
        choice = ChooseFullScreen(1, display, false);
    m_e.window.SetStyle(kStylePopup);
    if (video.IsMinimised()) video.Restore();
    m_e.menu.Check(kMenuFullScreen, true);
    m_menuOver = false;
    video.PlaceMenuBar(platform::MenuBarPlace::None);
    if (choice.method == DisplayMethod::FullScreenScaled) {
        video.SetFullScreen(true);
        // Init is tried only while the presenter is not ready, so a failed attempt is repeated the
        // next time full screen is entered.
        if (!m_presenter.Ready() && !m_presenter.Init(display.width, display.height)) {
            // Without a presenter the picture stays at its own size in the covering window.
            choice.picture = {0, 0, kVsWidth, kVsHeight};
        } else {
            video.SetScaledPresentation(true, m_presenter.Presented());
        }
    }
    Apply(choice);
}

void DisplayModes::Leave() {
    platform::IVideo& video = m_e.platform.video();
    // Until Apply stores the new method, screens.method still names the mode being left, and so
    // decides which full-screen method is undone.
    const bool wasScaled = m_e.screens.method == DisplayMethod::FullScreenScaled;
    m_e.settings.windowed = 1;
    if (m_e.screens.method == DisplayMethod::FullScreenApi) m_device.SetDisplayResolution(0, 0, 1);
    if (wasScaled) {
        video.SetScaledPresentation(false, {});
        video.SetFullScreen(false);
    }
    m_e.window.SetStyle(kStyleWindowed);
    m_e.menu.Check(kMenuFullScreen, false);
    m_menuOver = false;
    video.PlaceMenuBar(platform::MenuBarPlace::Above);
    m_e.window.Centre();
    Apply({DisplayMethod::Windowed, {0, 0, kVsWidth, kVsHeight}, kVsWidth, kVsHeight});
}

void DisplayModes::Apply(const FullScreenChoice& choice) {
    m_e.screens.method = choice.method;
    m_e.keys.SetBounds(choice.boundsWidth, choice.boundsHeight);
    // Below the menu bar in the windowed mode; the bar over the picture in full screen moves
    // nothing.
    m_e.keys.SetPictureTop(
        choice.method == DisplayMethod::Windowed ? m_e.platform.video().MenuBarHeight() : 0);
    // CoreActionHost converts between scene and window coordinates with this area, so it has to
    // change together with the method.
    m_e.actionHost.presenter = {choice.method == DisplayMethod::FullScreenScaled, choice.picture};
    m_e.core.ShowWholeScreen();
}

void DisplayModes::ShowMenuBarOverPicture(bool shown) {
    // In windowed mode the bar stays above the picture, and a repeated request does not place it
    // again.
    if (!FullScreen() || shown == m_menuOver) return;
    m_menuOver = shown;
    m_e.platform.video().PlaceMenuBar(shown ? platform::MenuBarPlace::Over
                                            : platform::MenuBarPlace::None);
}

void DisplayModes::OnOtherProgramActive(bool dialogOpen, bool closing) {
    if (!FullScreen() || dialogOpen || closing) return;
    // Full screen is on here, so this leaves it. Minimising follows, once the window has its
    // windowed style and place.
    Toggle();
    m_e.platform.video().Minimise();
    m_minimisedOutOfFullScreen = true;
}

void DisplayModes::OnActivated(bool minimised) {
    if (!m_minimisedOutOfFullScreen || minimised) return;
    // Cleared before the window is restored, so that a further activation or restore notice in the
    // meantime returns at once instead of toggling back.
    m_minimisedOutOfFullScreen = false;
    m_e.platform.video().Restore();
    Toggle();
}

// Acts only while the window is still minimised; Enter then restores it itself.
void DisplayModes::OnRestored(bool minimised) {
    if (!m_minimisedOutOfFullScreen || !minimised) return;
    m_minimisedOutOfFullScreen = false;
    Toggle();
}

void DisplayModes::OnMaximise() {
    // The player's own switch replaces the pending return, which would otherwise toggle the mode
    // again at the next activation.
    m_minimisedOutOfFullScreen = false;
    Toggle();
}

}  // namespace qor
