// Logical keys read from the platform's input state.
#include "input/key_manager.h"

#include "input/logical_keys.h"

namespace qor {

using namespace platform::scan;

CKeyManager::~CKeyManager() {
    Release();
}

int CKeyManager::Init() {
    m_mouse.Start();  // its failure does not stop the initialisation
    RefreshCursorPoint();
    return 1;
}

void CKeyManager::Release() {
    m_mouse.Stop();
}

int CKeyManager::ScanCodesFor(uint32_t key, int codes[2]) {
    codes[0] = codes[1] = 0;
    switch (key) {
        case key::kDecide:
            codes[0] = kEnter;
            codes[1] = kNumpadEnter;
            break;
        case key::kCancel:
            codes[0] = kSpace;
            break;
        case key::kUp:
            codes[0] = kUp;
            codes[1] = kNumpad8;
            break;
        case key::kDown:
            codes[0] = kDown;
            codes[1] = kNumpad2;
            break;
        case key::kLeft:
            codes[0] = kLeft;
            codes[1] = kNumpad4;
            break;
        case key::kRight:
            codes[0] = kRight;
            codes[1] = kNumpad6;
            break;
        case key::kShift:
            codes[0] = kRightShift;
            codes[1] = kLeftShift;
            break;
        case key::kControl:
            codes[0] = kRightCtrl;
            codes[1] = kLeftCtrl;
            break;
        case key::kPageUp:
            codes[0] = kPageUp;
            break;
        case key::kPageDown:
            codes[0] = kPageDown;
            break;
        case key::kHome:
            codes[0] = kHome;
            break;
        case key::kEnd:
            codes[0] = kEnd;
            break;
        case key::kZ:
            codes[0] = kZ;
            break;
        case key::kX:
            codes[0] = kX;
            break;
        case key::kC:
            codes[0] = kC;
            break;
        case key::kV:
            codes[0] = kV;
            break;
        default:
            return 0;
    }
    return codes[1] ? 2 : 1;
}

void CKeyManager::RefreshCursorPoint() {
    if (m_decideHeld || m_cancelHeld) return;
    const auto& in = m_platform.input();
    m_point = {in.cursorX, in.cursorY - m_pictureTop};
}

void CKeyManager::WarpTo(Point p) {
    m_platform.video().WarpCursor(p.x, p.y + m_pictureTop);
    m_platform.input().cursorX = p.x;
    m_platform.input().cursorY = p.y + m_pictureTop;
}

bool CKeyManager::ButtonDown(int button) const {
    // Both ends of the bounds count as inside.
    return m_platform.input().buttons[button] && m_point.x >= 0 && m_point.x <= m_boundsW &&
           m_point.y >= 0 && m_point.y <= m_boundsH;
}

int CKeyManager::IsPressed(uint32_t key, Point* point) {
    RefreshCursorPoint();
    bool down = false;
    if (key == key::kWheel) {
        down = m_wheel != 0;
    } else {
        int codes[2];
        const int n = ScanCodesFor(key, codes);
        for (int i = 0; i < n; ++i) down = down || m_platform.input().keys[codes[i]];
        if (key == key::kDecide) down = down || ButtonDown(0);
        if (key == key::kCancel) down = down || ButtonDown(1);
    }
    if (key == key::kDecide) m_decideHeld = down;
    if (key == key::kCancel) m_cancelHeld = down;
    if (point) *point = m_point;
    return down ? 1 : 0;
}

void CKeyManager::ApplyGlide() {
    if (auto p = m_mouse.TakeWarp()) WarpTo(*p);
}

intptr_t CKeyManager::HandleMessage(const platform::Message& m) {
    if (m.msg == platform::Msg::MouseWheel) m_wheel = static_cast<uint32_t>(m.wParam);
    return 0;
}

}  // namespace qor
