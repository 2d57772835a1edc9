// Dear ImGui on an SDL renderer: its draw lists drawn as SDL geometry, and the modal message box.
#include "platform/imgui_sdl_renderer.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <vector>

#include "platform/system_fonts.h"

namespace qor::platform {

namespace {

// Draws ImGui's draw lists through SDL_RenderGeometryRaw and runs a blocking message box with
// them. Create loads the font, uploads its atlas as a texture and starts the SDL backend. Show
// then loops: it takes events, builds an ImGui frame, draws the picture and hands the draw data to
// RenderDrawData, which puts back the clip rectangle it found. Frames leave through Present. The
// host works on ImGui's current context, made in Create and destroyed in the destructor, so that
// context must still be current when Show runs.
void RenderDrawData(SDL_Renderer* renderer, ImDrawData* data) {
    SDL_Rect oldClip;
    SDL_RenderGetClipRect(renderer, &oldClip);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* verts = list->VtxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                cmd.UserCallback(list, &cmd);
                continue;
            }
            // ClipRect holds two corners in ImGui's display space, while SDL wants a corner and a
            // size. With DisplayPos at 0,0 a ClipRect of (10, 20, 110, 70) becomes x 10, y 20, w
            // 100, h 50.
            SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - data->DisplayPos.x),
                          static_cast<int>(cmd.ClipRect.y - data->DisplayPos.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(renderer, &clip);
            // A command's indices count from its own VtxOffset, so the vertex pointer moves there
            // and the vertex count passed below shrinks by the same amount.
            const ImDrawVert* v = verts + cmd.VtxOffset;
            SDL_RenderGeometryRaw(
                renderer, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x, sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert), &v->uv.x,
                sizeof(ImDrawVert), list->VtxBuffer.Size - cmd.VtxOffset,
                list->IdxBuffer.Data + cmd.IdxOffset, cmd.ElemCount, sizeof(ImDrawIdx));
        }
    }
    // SDL reports an empty rectangle when no clipping was set; null then switches clipping off
    // again.
    SDL_RenderSetClipRect(renderer, oldClip.w > 0 ? &oldClip : nullptr);
}

struct ButtonSpec {
    const char* label;
    BoxAnswer answer;
};

// The order carries meaning: Show gives Enter the first entry and Escape the last. The list is
// never empty, which front() and back() rely on.
std::vector<ButtonSpec> ButtonsFor(BoxButtons b) {
    switch (b) {
        case BoxButtons::Ok:
            return {{"OK", BoxAnswer::Ok}};
        case BoxButtons::OkCancel:
            return {{"OK", BoxAnswer::Ok}, {"キャンセル", BoxAnswer::Cancel}};
        case BoxButtons::YesNo:
            return {{"はい(Y)", BoxAnswer::Yes}, {"いいえ(N)", BoxAnswer::No}};
        case BoxButtons::YesNoCancel:
            return {{"はい(Y)", BoxAnswer::Yes},
                    {"いいえ(N)", BoxAnswer::No},
                    {"キャンセル", BoxAnswer::Cancel}};
    }
    return {{"OK", BoxAnswer::Ok}};
}

}  // namespace

std::unique_ptr<ImGuiBoxHost> ImGuiBoxHost::Create(SDL_Window* window, SDL_Renderer* renderer,
                                                   SdlPresenter& presenter) {
    // Looked up before the context is made, so a missing font returns with nothing to undo.
    auto font = FindFontFile("IPAGothic");
    if (!font) return nullptr;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    SDL_Texture* tex = nullptr;
    // When the font fails to load, tex stays null, so this failure and a failed texture leave by
    // the same check below.
    if (io.Fonts->AddFontFromFileTTF(font->c_str(), 18.0f, nullptr,
                                     io.Fonts->GetGlyphRangesJapanese())) {
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // ABGR8888 names the packed 32-bit value; on a little-endian machine its bytes lie R, G,
        // B, A, as GetTexDataAsRGBA32 writes them.
        tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    }
    if (!tex) {
        ImGui::DestroyContext();
        return nullptr;
    }
    // The pixels belong to the font atlas, so they are copied while the context lives. A row is w
    // * 4 bytes.
    SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    io.Fonts->SetTexID(tex);
    ImGui::StyleColorsDark();
    // The picture behind a question goes darker, not paler.
    ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.45f);
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    return std::unique_ptr<ImGuiBoxHost>(new ImGuiBoxHost(renderer, tex, presenter));
}

ImGuiBoxHost::~ImGuiBoxHost() {
    // The backend keeps its state in the context and so goes first. The atlas dies with the
    // context, but the texture was made by Create and must be destroyed separately.
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    SDL_DestroyTexture(m_fontTexture);
}

BoxAnswer ImGuiBoxHost::Show(SDL_Texture* picture, const SDL_Rect* where,
                             const std::string& caption, const std::string& text,
                             BoxButtons buttons) {
    SDL_Renderer* renderer = m_renderer;
    const std::vector<ButtonSpec> specs = ButtonsFor(buttons);
    // Enter takes the first button; Escape or closing the window the last one.
    const BoxAnswer escape = specs.back().answer;
    BoxAnswer answer = escape;
    // ImGui takes the ID from "###" onwards and shows what stands before it, so the popup keeps
    // one ID whatever the caption says.
    const std::string id = caption + "###qor-box";
    bool opened = false, done = false;
    // A click only counts once the button has been seen up inside the box, so the press that
    // opened it (or closed the last one) is not taken as an answer.
    bool armed = false;
    while (!done) {
        SDL_Event e;
        // Waits at most 30 ms, so the box is redrawn even without input; the inner loop then
        // drains the queue, so one frame answers all waiting events.
        if (SDL_WaitEventTimeout(&e, 30)) {
            do {
                ImGui_ImplSDL2_ProcessEvent(&e);
                // A close request while the box is open is refused, as a second close
                // confirmation would be.
                if (e.type == SDL_KEYDOWN) {
                    const SDL_Scancode sc = e.key.keysym.scancode;
                    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
                        answer = specs.front().answer;
                        done = true;
                    } else if (sc == SDL_SCANCODE_ESCAPE) {
                        answer = escape;
                        done = true;
                    } else if (sc == SDL_SCANCODE_Y || sc == SDL_SCANCODE_N) {
                        // Y and N work only where the box has such a button; in an OK box the
                        // search finds nothing and the key is ignored.
                        for (const ButtonSpec& s : specs) {
                            if ((sc == SDL_SCANCODE_Y && s.answer == BoxAnswer::Yes) ||
                                (sc == SDL_SCANCODE_N && s.answer == BoxAnswer::No)) {
                                answer = s.answer;
                                done = true;
                            }
                        }
                    }
                }
            } while (SDL_PollEvent(&e));
        }
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (!opened) {
            ImGui::OpenPopup(id.c_str());
            opened = true;
        }
        const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // Set before the buttons are drawn and not cleared again during this call, so one frame
        // with the button up is enough.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) armed = true;
        if (ImGui::BeginPopupModal(id.c_str(), nullptr,
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove)) {
            ImGui::PushTextWrapPos(560.0f);
            ImGui::TextUnformatted(text.c_str());
            ImGui::PopTextWrapPos();
            ImGui::Spacing();
            for (size_t i = 0; i < specs.size(); ++i) {
                if (i) ImGui::SameLine();
                if (ImGui::Button(specs[i].label, ImVec2(110, 0)) && armed) {
                    answer = specs[i].answer;
                    done = true;
                }
            }
            // Has to stand between BeginPopupModal and EndPopup, where the box is the current
            // popup. It also serves answers given by key above.
            if (done) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        ImGui::Render();
        // The picture goes down after the clear and before the draw data, so the dimming and the
        // box lie over it.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (picture) SDL_RenderCopy(renderer, picture, nullptr, where);
        RenderDrawData(renderer, ImGui::GetDrawData());
        Present();
    }
    // One more frame without the box, so the picture shows again at once.
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, picture, nullptr, where);
    Present();
    return answer;
}

// The renderer finishes its frame first, since SDL may hold draw calls back until the present; the
// presenter comes after it.
void ImGuiBoxHost::Present() {
    SDL_RenderPresent(m_renderer);
    m_presenter.PresentBox();
}

}  // namespace qor::platform
