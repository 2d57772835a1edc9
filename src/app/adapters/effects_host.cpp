// The effects layer's host over the engine.
#include "app/adapters/effects_host.h"

#include "app/engine.h"
#include "platform/error_box.h"

namespace qor::adapters {

// Passes the effects layer's requests to the engine, and turns mask and filter files into buffers
// the effects can use. A mask must load as an indexed picture with at least one byte for each
// screen pixel, 480,000 for 800x600. Further pixels are dropped, and on failure the caller's plane
// keeps its old content.
bool EffectsHost::LoadMask(std::string_view name, std::vector<uint8_t>& plane) {
    Picture mask;
    if (m_e.pictures.LoadPicture(mask, name, m_e.resources.pictures, kLoadModeMask, 0, 0) != 1)
        return false;
    const size_t n = static_cast<size_t>(kVsWidth) * kVsHeight;
    if (mask.kind != kKindIndexed || mask.pixels.size() < n) return false;
    plane.assign(mask.pixels.begin(), mask.pixels.begin() + n);
    return true;
}

bool EffectsHost::LoadFilter(std::string_view name, CBuffer& out) {
    const auto file = m_e.pictures.LoadWholeFile(std::string(name) + ".abm");
    // The name comes without its extension. A missing or empty file fails before any decoding.
    return file && !file->empty() && DecodeRunLengthPicture(*file, out, m_e.screens.VectorFlag());
}

void EffectsHost::ErrorBox(std::string_view sjisText) {
    ShowErrorBox(m_e.platform, sjisText);
}

void EffectsHost::RedrawWindowText() {
    m_e.RedrawCurrentWindow();
}

void EffectsHost::EnableSaveLoad(bool enabled) {
    m_e.EnableSaveLoad(enabled);
}

bool EffectsHost::Pump() {
    return m_e.Pump();
}

}  // namespace qor::adapters
