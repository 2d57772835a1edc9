// The scene: its tables, the scene commands of the script, and the per-frame composition of the
// tables into the four screens (compose, draw by kind, animate, windows, buttons, wait icons).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/buffer.h"
#include "graphics/virtual_screen.h"
#include "persistence/save_file.h"
#include "platform/platform.h"
#include "scene/scene_host.h"
#include "scene/scene_tables.h"
#include "script/arguments.h"
#include "script/command_registry.h"
#include "script/frame_control.h"
#include "script/operation_queue.h"

namespace qor {

// Operation codes the scene starts or treats specially (the page turns are statement kinds).
inline constexpr int kOpGauge = 76, kOpLoadFade = 80;
inline constexpr int kOpFadeFirst = 71, kOpFadeLast = 74;
inline constexpr uint32_t kIconFrameMs = 66, kStepIntervalMs = 32;
// The name plate stands this many rows above its window's top.
inline constexpr int kNamePlateRise = 11;
// Horizontal position keywords of "chon".
inline constexpr int kPosLeft = 0xfff0, kPosCenter = 0xfff1, kPosRight = 0xfff2;

// The x of "chon": the position keywords, then the anchor (0 left, 1 centre, 2 right).
int ChonX(int x, int anchor, int width);

// An operation's handler advances it by the time since it started; true when it drew.
using OperationHandler = std::function<bool(Operation& op)>;

// What the scene shares with the rest of the engine: the platform, the four screens, the frame
// control (wait state, text advance mode), the operation queue and the statement dispatcher's
// flags, all owned by the layers below.
struct SceneLinks {
    platform::Platform& platform;
    VirtualScreens& screens;
    FrameControl& frame;
    OperationQueue& ops;
    const uint8_t* division;  // the 256 x 256 division table of the blend tables
    SceneFlags& flags;
};

class Scene {
  public:
    Scene(const SceneLinks& links, ISceneHost& host, ISceneText& text, ISceneEffects& effects,
          ILipSyncSource& lipSync);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneTables& Tables() { return m_t; }
    ISceneHost& Host() { return m_host; }
    ISceneText& Text() { return m_text; }
    void SetOperationHandler(int code, OperationHandler handler);
    // The name plate picture ("namewnd1.abm", loaded by the text layer at start).
    PictureObject& NamePlate() { return m_namePlate; }

    // Registers every scene command's handler.
    void RegisterCommands(CommandRegistry& registry);
    // The scenario starts afresh: windows back to their origins and off, sprites, buttons and
    // gauges cleared, no fill colour.
    void ResetForScenario();

    // ---- Saved games ----
    // The windows, sprites, buttons, gauges, the current window, the fill colour and the clicked
    // button into their records.
    void Save(SaveFile& save) const;
    // The records into the running tables, in order, pictures loaded again; a button with a
    // picture comes back shown. Returns how many records found no table entry (they are dropped).
    size_t Restore(const SaveFile& save);

    // ---- Commands (the argument slots as parsed) ----
    void Spr(const ArgumentSlots& a);
    void Bg(const ArgumentSlots& a);
    void Ch(const ArgumentSlots& a);
    void Wnd(const ArgumentSlots& a);
    void Wbl(const ArgumentSlots& a);
    void Btn(const ArgumentSlots& a);
    void Gg(const ArgumentSlots& a);
    void BgOn(const ArgumentSlots& a, bool cg);
    void BgOff();
    void Fill(const ArgumentSlots& a);
    void ChOn(const ArgumentSlots& a);
    void ChOff(const ArgumentSlots& a);
    void AnmNum(const ArgumentSlots& a);
    void BtnSet(const ArgumentSlots& a);
    void BtnReset(const ArgumentSlots& a);
    void BtnOn(const ArgumentSlots& a);
    void BtnOff(const ArgumentSlots& a);
    void BtnEnable(const ArgumentSlots& a);
    void BtnDisable();
    void GgOn(const ArgumentSlots& a);
    void GgOff(const ArgumentSlots& a);
    void WndFade(const ArgumentSlots& a, bool show);
    void Cls(const ArgumentSlots& a);
    void Bmp(const ArgumentSlots& a);

    // ---- The talking sprites the sound layer moves ----
    // A shown sprite is a cell animation.
    bool AnyTalkingSprite() const;
    // Sets the running flag of the talking sequences (repeat type 2) of every shown cell
    // animation whose name begins with the prefix (ASCII case ignored) not followed by a digit.
    void StartTalking(std::string_view spritePrefix);
    // Clears them on every shown cell animation.
    void StopTalking();

    // ---- Per-frame rendering ----
    void Update();
    void Compose(bool withSystemSprites);
    // IdleRedraw keeps what it drew on the overlay and scene screens and, while the tables stay
    // the same, draws again only where animations move. Whoever draws into those two screens
    // outside the scene's own drawing (and outside an operation handler or a command, which the
    // scene notices) calls this.
    void InvalidateComposition() { m_still.valid = false; }
    void DrawObject(PictureObject& obj, int x, int y, const CBuffer& target, int frame,
                    int framesMinus1, int opacity, bool compose, bool advance);
    bool IdleRedraw();
    void DrawWindow(MessageWindow& w, const CBuffer& source, const CBuffer& target);
    // The picture under a part of a window, as a redraw of the window would leave it: the base
    // screen, with the window's frame picture drawn over it when `withFrame`.
    void RestoreUnderWindow(MessageWindow& w, Rect area, const CBuffer& target,
                            bool withFrame = true);
    // The name plate over the window's top-left; false when the game has none.
    bool DrawNamePlate(const MessageWindow& w, const CBuffer& target);
    void DrawButton(MessageWindow* owner, PictureObject& button, int x, int y, int frame,
                    const CBuffer& target, const CBuffer& restore);
    // Paints the columns of a gauge's bar (direction 0) for values from..to into the scene screen.
    void PaintGauge(const Gauge& g, int from, int to);
    // The backlog screen's buttons are drawn over the backlog box (DrawButton).
    bool backlogMode = false;
    // The backlog screen on the front screen: the scene without message windows, the backlog box
    // tinted over it and the backlog frame picture; the page text goes over it.
    void DrawBacklogScreen();

  private:
    void Report(std::string_view textUtf8);
    void ReportSjis(std::string_view textSjis);
    bool Load(PictureObject& pic, std::string_view name, int mode, bool mono, bool expand8,
              size_t maxName);
    void LoadIcon(PictureObject& icon, std::string_view name);
    void LoadFrame(MessageWindow& w, std::string_view name, int16_t x, int16_t y);
    void RestoreWindow(MessageWindow& w, const SavedWindow& saved);
    void DrawSprite(PictureObject& s, bool advance);
    // The backlog box's tint and the backlog frame over `part`, whose top-left corner lies at
    // (left, top) of the screen.
    void DrawBacklogBox(const CBuffer& part, int left, int top);
    void DrawSystemSprites(bool advance);
    bool Skipping() const;
    bool EffectsOff() const;
    int WindowOpacity() const;
    uint32_t Now() const { return m_l.platform.clock().NowMs(); }
    // Copies the scene screen to the base screen when a sprite about to change animates.
    void Snapshot(const PictureObject& sprite);
    void SnapshotAll();
    bool CheckedIndex(int i, size_t size) const { return i >= 0 && static_cast<size_t>(i) < size; }
    void ResetButton(Button& b);
    void RedrawBackgroundAndSprites();
    void DrawParticles(const CBuffer& target, bool advance);
    void OverlayToScene(bool advance);
    void DrawFrameRows(PictureObject& obj, const CBuffer& src, int x, int y, const CBuffer& target,
                       int opacity);
    void DrawCells(PictureObject& obj, int x, int y, const CBuffer& target, int opacity,
                   bool again);
    bool LipSyncAdvance();
    void AnimateIcon(MessageWindow& w, PictureObject& icon, bool pageIcon, CDrawRect& rect);
    bool OperationGauge(Operation& op);
    bool IsLastNormalSprite(const PictureObject& obj) const;
    void RedrawWhole(bool windowShown);
    void RedrawPart(const Rect& part, bool windowShown);
    bool Repeatable() const;
    uint64_t StillSignature(bool windowShown) const;
    Rect AnimatedArea(bool windowShown) const;
    uint64_t CommandsRun() const { return m_registry ? m_registry->RunCount() : 0; }
    bool DrawButtonsAndGauges(const CBuffer& target, bool again = false);
    // DrawObject; `again` draws the animation steps the previous draw drew, leaving them as
    // they are (a part of the screen drawn a second time in the same redraw).
    void DrawObjectStep(PictureObject& obj, int x, int y, const CBuffer& target, int frame,
                        int framesMinus1, int opacity, bool compose, bool advance, bool again);
    void PaintGauge(const Gauge& g, int from, int to, const CBuffer& target);
    int RandomDraw();

    SceneLinks m_l;
    ISceneHost& m_host;
    ISceneText& m_text;
    ISceneEffects& m_effects;
    ILipSyncSource& m_lipSync;
    SceneTables m_t;
    std::array<OperationHandler, 128> m_handlers{};
    PictureObject m_namePlate;
    CBuffer m_withoutWindow;  // the scene a "wndon" fade leaves under its window
    const CommandRegistry* m_registry = nullptr;
    // What the last idle redraw left on the overlay and scene screens: whether it can be drawn
    // again in part, the tables it showed, and the command count then.
    struct StillScene {
        bool valid = false;
        uint64_t signature = 0, commands = 0;
    } m_still;
    uint32_t m_iconClock = 0;
};

}  // namespace qor
