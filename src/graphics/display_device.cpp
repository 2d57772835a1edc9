// The display device's mode list, resolution changes and movie surface; the scaled presenter.
#include "graphics/display_device.h"

#include <algorithm>
#include <cstring>

#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor {

// Keeps a sorted list of usable display modes, changes the desktop resolution, and holds one movie
// image that is either presented or copied into a caller's picture. The mode queries find nothing
// until Init has filled the list. One lock guards both the list and the movie image, and
// CopyMovieSurface calls DrawMovieSurface while holding it, so the same thread must be able to
// enter it twice. The presenter works apart from this, turning scaled presentation on in Init and
// off in Release.
bool CDisplayDevice::Init() {
    const Rect d = m_platform.video().DesktopSize();
    m_desktop = {d.width, d.height, m_platform.video().DesktopBitsPerPixel(), false};
    SectionLock lock(m_lock);
    m_modes.clear();
    for (const platform::DisplayModeInfo& m : m_platform.video().DisplayModes()) {
        if (m.bitsPerPixel != m_desktop.bitsPerPixel || m.height > m.width || m.width < 800 ||
            m.height < 600)
            continue;
        const bool listed = std::any_of(m_modes.begin(), m_modes.end(), [&](const auto& e) {
            return e.width == m.width && e.height == m.height;
        });
        if (listed || !m_platform.video().ChangeDisplayMode(m.width, m.height, true)) continue;
        m_modes.push_back(m);
    }
    std::sort(m_modes.begin(), m_modes.end(), [](const auto& a, const auto& b) {
        // Height decides first, so 1280x720 sorts before 1024x768; width breaks ties as long as it
        // stays below 65536. The 64-bit product keeps large heights from overflowing.
        return int64_t{a.height} * 65536 + a.width < int64_t{b.height} * 65536 + b.width;
    });
    return true;
}

void CDisplayDevice::Release() {
    SectionLock lock(m_lock);
    m_movie.Release();
}

int CDisplayDevice::ModeCount() {
    SectionLock lock(m_lock);
    return static_cast<int>(m_modes.size());
}

// On false, width and height keep the caller's values. An index holds only until Init rebuilds the
// list.
bool CDisplayDevice::GetMode(int index, int& width, int& height) {
    SectionLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_modes.size())) return false;
    width = m_modes[index].width;
    height = m_modes[index].height;
    return true;
}

int CDisplayDevice::FindMode(int width, int height) {
    SectionLock lock(m_lock);
    for (size_t i = 0; i < m_modes.size(); ++i)
        if (m_modes[i].width == width && m_modes[i].height == height) return static_cast<int>(i);
    return -1;
}

int CDisplayDevice::SetDisplayResolution(int width, int height, int apply) {
    if (width == 0 || height == 0) {
        m_platform.video().RestoreDisplayMode();
        return 0;
    }
    // Init leaves saved false, so the first call with a real size reads the desktop again before
    // any change; later calls keep that reading, as the desktop may by then have another size.
    if (!m_desktop.saved) {
        const Rect d = m_platform.video().DesktopSize();
        m_desktop = {d.width, d.height, m_platform.video().DesktopBitsPerPixel(), true};
    }
    if (apply != 1) return -1;
    return m_platform.video().ChangeDisplayMode(width, height, false) ? 0 : -1;
}

bool CDisplayDevice::CreateMovieSurface(int width, int height) {
    SectionLock lock(m_lock);
    // The old surface goes first, so a failed creation leaves none and later draws return early.
    m_movie.Release();
    if (!m_movie.Create(width, height, nullptr)) {
        ShowErrorBox(
            m_platform,
            Sjis("CreateSurface()"
                 "のエラーです。\nビデオカードドライバを最新の物に更新してください。\n"
                 "詳細は各ビデオカードまたはビデオカードドライバの製造元にお問い合わせください。"));
        return false;
    }
    return true;
}

void CDisplayDevice::DrawMovieSurface(int x, int y, int width, int height, int menuFlag,
                                      int menuBarHeight) {
    SectionLock lock(m_lock);
    if (m_movie.Empty() || !m_screens) return;
    const int w = std::min(width, m_movie.Width()), h = std::min(height, m_movie.Height());
    // On this path x, y and the menu bar shift have no effect; only the clipped size is passed on.
    if (m_screens->method == DisplayMethod::FullScreenScaled) {
        // The movie goes through the presenter in place of the front screen.
        const CBuffer placed = CBuffer::View(m_movie.Bits(), m_movie.Width(), m_movie.Height(),
                                             m_movie.Pitch(), nullptr);
        m_screens->PresentFrame(placed, {0, 0, w, h});
        return;
    }
    if (menuFlag == 1) y -= menuBarHeight;
    CBuffer* saved = m_screens->current;
    CBuffer view =
        CBuffer::View(m_movie.Bits(), m_movie.Width(), m_movie.Height(), m_movie.Pitch(), nullptr);
    // ShowRect takes its pixels from the current screen, so the movie stands in for it during the
    // call. The old pointer must be put back before returning, because view is a local that would
    // leave it dangling.
    m_screens->current = &view;
    // The source corners are the last column and row, so a 640x480 movie passes 639 and 479.
    m_screens->ShowRect(0, 0, w - 1, h - 1, x, y);
    m_screens->current = saved;
}

void CDisplayDevice::CopyMovieSurface(uint32_t* dest, int rowLength, int height, int x, int y) {
    SectionLock lock(m_lock);
    if (m_movie.Empty()) return;
    const int sw = m_movie.Width(), sh = m_movie.Height();
    // These checks also keep the row copies below inside the destination. A 640-wide movie at x
    // 200 would end at 840, past the 800 limit, so it is drawn instead.
    if (!dest || x < 0 || y < 0 || x + sw > kVsWidth || y + sh > kVsHeight || x + sw > rowLength ||
        y + sh > height) {
        DrawMovieSurface(x, y, sw, sh, 0, 0);
        return;
    }
    // The destination is bottom-up: screen row y + r is its row height - 1 - y - r.
    for (int r = 0; r < sh; ++r)
        std::memcpy(dest + static_cast<size_t>(height - 1 - y - r) * rowLength + x, m_movie.Row(r),
                    sw * 4u);
}

bool CD3DPresenter::Init(int displayWidth, int displayHeight) {
    m_rect = ScaledFitRect(displayWidth, displayHeight);
    if (m_rect.Empty()) {
        ShowErrorBox(m_platform, Sjis("Direct3D インターフェースの作成に失敗しました。"));
        return false;
    }
    m_platform.video().SetScaledPresentation(true, m_rect);
    m_ready = true;
    return true;
}

void CD3DPresenter::Release() {
    // Makes a second call harmless, such as the destructor after an explicit Release, and skips
    // the platform call if Init failed.
    if (!m_ready) return;
    m_platform.video().SetScaledPresentation(false, {});
    m_ready = false;
}

}  // namespace qor
