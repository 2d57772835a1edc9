// Dear ImGui on SDL's software renderer: the context with a Japanese font, the window's events
// handed to it, and its draw lists drawn as SDL geometry.
#include "platform/imgui_canvas.h"

#include <imgui.h>

#include <cfloat>

#include "platform/system_fonts.h"

namespace qor::platform {

namespace {

// The font atlas's texture is one per renderer; the draw lists name it by this stand-in.
ImTextureID const kFontTextureId = reinterpret_cast<ImTextureID>(1);

// Walks the draw lists in order, so later windows cover earlier ones, and issues one SDL geometry
// call for each command that has something visible.
void RenderDrawData(SDL_Renderer* renderer, SDL_Texture* fontTexture, ImDrawData* data) {
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* verts = list->VtxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // A command with a callback carries no triangles; it is run in its place in the order
            // and must not reach the geometry call.
            if (cmd.UserCallback) {
                cmd.UserCallback(list, &cmd);
                continue;
            }
            // ImGui gives two corners, SDL wants a corner and a size. With DisplayPos at 0,
            // corners (10, 20) and (110, 70) become {10, 20, 100, 50}. Sizes are differences, so
            // DisplayPos cancels out of them.
            SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - data->DisplayPos.x),
                          static_cast<int>(cmd.ClipRect.y - data->DisplayPos.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
            // A clip with no area would show nothing, so the command is skipped.
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer, &clip);
            // The indices of a command count from its own VtxOffset, not from the start of the
            // list, so the base pointer moves and the vertex count passed below shrinks by the
            // same amount.
            const ImDrawVert* v = verts + cmd.VtxOffset;
            // Canvases can share an atlas, and with it the texture id, but each has its own
            // texture, so the real one is put in here. Other ids are taken as SDL_Texture pointers
            // and must belong to this renderer.
            SDL_Texture* texture = cmd.GetTexID() == kFontTextureId
                                       ? fontTexture
                                       : static_cast<SDL_Texture*>(cmd.GetTexID());
            // Position, colour and texture coordinates lie interleaved in ImDrawVert, so all three
            // strides are the size of a whole vertex and nothing is copied.
            SDL_RenderGeometryRaw(
                renderer, texture, &v->pos.x, sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert), &v->uv.x,
                sizeof(ImDrawVert), list->VtxBuffer.Size - cmd.VtxOffset,
                list->IdxBuffer.Data + cmd.IdxOffset, cmd.ElemCount, sizeof(ImDrawIdx));
        }
    }
    // The clip stays set on the renderer otherwise, and would cut off whatever is drawn with it
    // next.
    SDL_RenderSetClipRect(renderer, nullptr);
}

// ImGui's keys by the scan codes the window reports.
void MapKeys(ImGuiIO& io) {
    const struct {
        ImGuiKey key;
        SDL_Scancode code;
    } keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
        {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
        {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
        {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},
        {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},
        {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    // KeyMap holds indices into KeysDown. NewFrame fills KeysDown by scan code, so both must keep
    // to the same numbering.
    for (const auto& k : keys) io.KeyMap[k.key] = k.code;
}

// Writes to the style of the current context, so the new context must be made current first.
void SetStyle() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    // The picture behind a question goes darker, not paler.
    style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.45f);
    // Opaque menus and windows: the picture under them must not show through.
    style.Colors[ImGuiCol_PopupBg].w = 1.0f;
    style.Colors[ImGuiCol_WindowBg].w = 1.0f;
}

}  // namespace

// On failure the half-built canvas is destroyed on return, and the destructor frees just what had
// been made.
std::unique_ptr<ImGuiCanvas> ImGuiCanvas::Create(int width, int height,
                                                 const ImGuiCanvas* shareFontsWith) {
    std::unique_ptr<ImGuiCanvas> c(new ImGuiCanvas);
    if (shareFontsWith) {
        // The atlas is borrowed and m_ownsFonts stays false, so the canvas that lends it must
        // outlive this one.
        c->m_fonts = shareFontsWith->m_fonts;
    } else {
        auto font = UiFontFile();
        if (!font) return nullptr;
        c->m_fonts = IM_NEW(ImFontAtlas);
        // Set before the font is loaded, so that the early return below still frees the atlas.
        c->m_ownsFonts = true;
        if (!c->m_fonts->AddFontFromFileTTF(font->c_str(), kFontPixels, nullptr,
                                            c->m_fonts->GetGlyphRangesJapanese()))
            return nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asked for here to build the atlas, which must be done before a first frame; the pixels
        // themselves are fetched again in MakeRenderer.
        c->m_fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        c->m_fonts->SetTexID(kFontTextureId);
    }
    // Remembered and put back below, so making a canvas does not switch the context under a caller
    // busy with another one.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    c->m_context = ImGui::CreateContext(c->m_fonts);
    ImGui::SetCurrentContext(c->m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files, so no window layout carries
    // over between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // A blinking cursor would make the pixels depend on the time of the frame.
    io.ConfigInputTextCursorBlink = false;
    // ImGui's value for no mouse: nothing is hovered until a first mouse event arrives.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    MapKeys(io);
    SetStyle();
    ImGui::SetCurrentContext(previous);
    if (!c->MakeRenderer(width, height)) return nullptr;
    return c;
}

// Users go before what they use: the texture before its renderer, the renderer before the surface
// it draws into, the context before the atlas.
ImGuiCanvas::~ImGuiCanvas() {
    if (m_fontTexture) SDL_DestroyTexture(m_fontTexture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_context) ImGui::DestroyContext(m_context);
    if (m_ownsFonts) IM_DELETE(m_fonts);
}

// Serves both the first creation and a new size. The font texture belongs to the renderer, so it
// has to be made again as well, while the atlas and the ImGui context stay.
bool ImGuiCanvas::MakeRenderer(int width, int height) {
    if (m_fontTexture) SDL_DestroyTexture(m_fontTexture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    // Cleared at once, so that if a step below fails neither the destructor nor another call frees
    // the same object twice.
    m_fontTexture = nullptr;
    m_renderer = nullptr;
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!m_surface) return false;
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_renderer) return false;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    m_fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, the byte order the atlas
    // delivers.
    m_fontTexture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!m_fontTexture) return false;
    // The pitch is in bytes, four per pixel: an atlas 512 wide has rows of 2048 bytes.
    SDL_UpdateTexture(m_fontTexture, nullptr, pixels, w * 4);
    // The glyph shapes are in the alpha channel; without blending each letter would be a filled
    // box.
    SDL_SetTextureBlendMode(m_fontTexture, SDL_BLENDMODE_BLEND);
    return true;
}

// The same size keeps everything, pixels included. A new size destroys the old renderer and with
// it the textures made on it, so pointers from Surface() and Renderer() must be fetched again.
bool ImGuiCanvas::Resize(int width, int height) {
    if (m_surface && m_surface->w == width && m_surface->h == height) return true;
    return MakeRenderer(width, height);
}

void ImGuiCanvas::MakeCurrent() const {
    ImGui::SetCurrentContext(m_context);
}

// Works between frames: mouse position, wheel, modifiers and text go straight to ImGui, while
// buttons and keys are gathered in the member arrays until NewFrame passes them on.
void ImGuiCanvas::Feed(const SDL_Event& e) {
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
            io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                          : e.button.button == SDL_BUTTON_RIGHT  ? 1
                          : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            // Buttons beyond the three known ones still update the position but have no slot in
            // the arrays.
            if (b < 0) break;
            m_buttonHeld[b] = e.type == SDL_MOUSEBUTTONDOWN;
            // Held follows the latest event, pressed remembers that a press occurred; a release
            // clears only the former.
            if (m_buttonHeld[b]) m_buttonPressed[b] = true;
            break;
        }
        case SDL_MOUSEWHEEL:
            // Added up, so several wheel events before one frame all count.
            io.MouseWheel += static_cast<float>(e.wheel.y);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Scancode sc = e.key.keysym.scancode;
            // Guards the arrays below, which have SDL_NUM_SCANCODES entries.
            if (sc < 0 || sc >= SDL_NUM_SCANCODES) break;
            m_keyHeld[sc] = e.type == SDL_KEYDOWN;
            if (m_keyHeld[sc]) m_keyPressed[sc] = true;
            const Uint16 mod = e.key.keysym.mod;
            io.KeyShift = (mod & KMOD_SHIFT) != 0;
            io.KeyCtrl = (mod & KMOD_CTRL) != 0;
            io.KeyAlt = (mod & KMOD_ALT) != 0;
            break;
        }
        case SDL_TEXTINPUT:
            io.AddInputCharactersUTF8(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        default:
            break;
    }
}

void ImGuiCanvas::NewFrame(float seconds) {
    MakeCurrent();
    ImGuiIO& io = ImGui::GetIO();
    // Set for every frame, so the layout follows a Resize.
    io.DisplaySize = ImVec2(static_cast<float>(Width()), static_cast<float>(Height()));
    // ImGui needs a step above zero; a zero or negative time counts as a sixtieth of a second.
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    for (int b = 0; b < 3; ++b) {
        // A press and release since the last frame leave pressed true and held false: the button
        // is down for this frame and up in the next, so the click is seen.
        io.MouseDown[b] = m_buttonPressed[b] || m_buttonHeld[b];
        m_buttonPressed[b] = false;
    }
    // Two limits, one for each side: the member arrays and the 512 entries of KeysDown.
    for (int k = 0; k < SDL_NUM_SCANCODES && k < 512; ++k) {
        io.KeysDown[k] = m_keyPressed[k] || m_keyHeld[k];
        m_keyPressed[k] = false;
    }
    ImGui::NewFrame();
}

void ImGuiCanvas::Clear() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
}

// Needs a NewFrame before it. It does not clear, so a picture drawn since Clear stays visible
// behind the windows.
void ImGuiCanvas::Render() {
    MakeCurrent();
    ImGui::Render();
    RenderDrawData(m_renderer, m_fontTexture, ImGui::GetDrawData());
    // SDL may still hold the drawing calls in a queue; presenting carries them out, so that
    // Surface() has the finished pixels.
    SDL_RenderPresent(m_renderer);
}

}  // namespace qor::platform
