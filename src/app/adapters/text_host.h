// The message text's host over the engine: the script's variables, lines and read marks, the
// player's settings, the scene's message windows and skin, the front screen and the voices.
#pragma once

#include "text/message_text.h"

namespace qor {
class Engine;
// A forward declaration is enough while the header only names pointers to it; the conversion to
// TextWindow* in Window() needs the full type, which the source file includes.
struct MessageWindow;
}  // namespace qor

namespace qor::adapters {

class TextHost final : public ITextHost {
  public:
    // Only stores the reference and calls nothing on the engine, so the host can be built before
    // the engine's own members are ready.
    explicit TextHost(Engine& engine) : m_e(engine) {}

    std::optional<std::string> StringVariable(std::string_view name) override;
    std::optional<int32_t> IntVariable(std::string_view name, bool contextFirst) override;
    bool NextLineEmpty() override;
    bool CurrentLineRead() override;
    void MarkCurrentLineRead() override;
    int PlayMode() override;
    void SetSaveLoadEnabled(bool enabled) override;
    void SetCurrentOperation(int kind) override;
    bool ReadColouring() override;
    bool SkipReadOnly() override;
    void StopSkipToChoice() override;
    AutoWaits AutoAdvanceWaits() override;
    int WindowCount() override;
    // Null when the index is out of range, whereas BacklogWindow gives a window every time.
    TextWindow* Window(int index) override;
    TextWindow* BacklogWindow() override;
    int CurrentWindowIndex() override;
    void SetCurrentWindowIndex(int index) override;
    void DrawWindow(int index) override;
    void ClearWindowText(int index) override;
    void PlaceClickIcon(int index, int x, int y) override;
    void PlacePageIcon(int index, int x, int y) override;
    void RedrawWholeScreen() override;
    bool ChoiceShown() override;
    void RestoreArea(int x, int y, int width, int height) override;
    void DrawChoiceCell(int x, int y, int width, int height) override;
    // This and DrawNamePlate return the area they drew, empty if none, and leave presenting it to
    // the caller; HideNamePlate presents its own area.
    Rect DrawNameCell(int window, int x, int y) override;
    Rect DrawNamePlate(int window) override;
    void HideNamePlate(int window) override;
    const CBuffer& FrontScreen() override;
    void ShowRect(int x, int y, int width, int height) override;
    std::optional<std::string> VoiceTag(std::string_view name) override;
    void DebugMessage(std::string_view textSjis) override;

  private:
    MessageWindow* Record(int index);

    // Not owned: the engine has to outlive this object. Nothing is cached beside it, so the
    // answers follow the engine's state at the time of each call.
    Engine& m_e;
};

}  // namespace qor::adapters
