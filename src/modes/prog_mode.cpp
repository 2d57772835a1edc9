// The modes' modal loop, its pump and their common message handling.
#include "modes/prog_mode.h"

#include <string>

namespace qor {

// Runs a mode as a modal loop: Start swaps the mode's screen in, calls Init and stays in Run until
// m_running is zero, then restores the game's screen and returns m_state. Messages arriving during
// Pump act on the loop through those two fields, so a close takes effect when Pump returns.
intptr_t IProgMode::HandleMessage(const platform::Message& m) {
    switch (m.msg) {
        case platform::Msg::Paint:
            Paint({0, 0, kVsWidth, kVsHeight});
            return 0;
        case platform::Msg::Close:
            m_state = -1;
            m_running = 0;
            m_quit = true;
            // Nonzero ends the hook walk, so hooks further down the list do not get the close; a
            // paint returns 0 and goes on to them.
            return 1;
        default:
            return 0;
    }
}

int IProgMode::Start() {
    platform::Trace& trace = m_links.platform.trace();
    trace.EventUtf8("mode", Name());
    m_mouse = {};
    m_state = 0;
    // Must be saved before the swap below, or the final restore would put back the mode's own
    // screen.
    m_gameScreen = m_links.screens.current;
    ShowGameScreen(false);
    Init();
    Run();
    ShowGameScreen(true);
    trace.EventUtf8("mode", std::string(Name()) + " end " + std::to_string(m_state));
    return m_state;
}

void IProgMode::ShowGameScreen(bool game) {
    m_links.screens.current = game ? m_gameScreen : &m_links.screen;
}

int IProgMode::Run() {
    // Pumping first gives the first Frame a current m_mouse, and a mode already stopped draws
    // nothing.
    if (!Pump()) return m_state;
    // At most one handler a frame, the first input present in this order.
    static constexpr struct {
        uint32_t key;
        void (IProgMode::*handler)();
    } kHandlers[] = {
        {key::kDecide, &IProgMode::OnDecide}, {key::kCancel, &IProgMode::OnCancel},
        {key::kUp, &IProgMode::OnUp},         {key::kDown, &IProgMode::OnDown},
        {key::kLeft, &IProgMode::OnLeft},     {key::kRight, &IProgMode::OnRight},
        {key::kControl, &IProgMode::OnCtrl},
    };
    do {
        Frame();
        m_links.host.SoundFrameStep();
        for (const auto& h : kHandlers) {
            if (Pressed(h.key)) {
                (this->*h.handler)();
                break;
            }
        }
        // The scaled method draws the whole picture once a frame.
        m_links.screens.PresentFrame();
    } while (Pump());
    return m_state;
}

bool IProgMode::Pump() {
    // The m_running test keeps the result of a mode that has already ended from being replaced by
    // -1.
    if (!m_links.host.Pump() && m_running) {
        m_running = 0;
        m_state = -1;
    }
    m_mouse = m_links.host.CursorScene();
    return m_running != 0;
}

void IProgMode::WaitRelease(uint32_t key) {
    // Pumping lets the key state change; the wait also ends when the mode stops, even with the key
    // still down.
    while (Pressed(key) && Pump()) {
    }
}

void IProgMode::Paint(Rect r) {
    if (m_state == -1) return;
    const Rect c = r.Intersect({0, 0, kVsWidth, kVsHeight});
    if (!c.Empty()) m_links.screens.PresentRect(c.x, c.y, c.x, c.y, c.width, c.height);
}

}  // namespace qor
