// The settings dialogs of the menu bar: sound, the automatic advance's waits, the full-screen
// method and the version. Each describes its controls for the platform to draw and answers what
// the player does with them; changes take effect at once, as the dialogs of the engine do.
#pragma once

#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window_ui.h"

namespace qor {

class Engine;

// What every dialog does while it is open: the window's queued messages handled (a menu command
// among them is ignored, as one arriving while a dialog is open always is); a close request
// waits until the dialog has gone.
class SettingsDialog : public platform::IDialogHandler {
  public:
    explicit SettingsDialog(Engine& engine) : m_e(engine) {}
    virtual platform::Dialog Build() = 0;
    bool Idle() override;
    void OnCancel(platform::Dialog& dialog) override { dialog.done = true; }

    // Runs the dialog modally with the dialog-open flag set.
    void Run();

  protected:
    Engine& m_e;

  private:
    std::vector<platform::Message> m_held;
};

// Control ids of the sound dialog.
namespace sound_dialog {
inline constexpr int kMusicVolume = 1007, kVoiceVolume = 1008, kEffectVolume = 1009;
inline constexpr int kMusicOn = 109, kVoiceOn = 110, kEffectOn = 111;
inline constexpr int kFadeMusic = 1011, kLowerMusic = 1029, kStopVoiceOnClick = 1031;
inline constexpr int kOk = 1010;
// The controls of the voices no table names.
inline constexpr int kOtherSlider = 1100, kOtherSwitch = 1200;
}  // namespace sound_dialog

class SoundDialog final : public SettingsDialog {
  public:
    using SettingsDialog::SettingsDialog;
    platform::Dialog Build() override;
    void OnControl(platform::Dialog& dialog, int id) override;

  private:
    struct Character {
        int sliderId, switchId;
        std::vector<int> voices;  // the voice indexes the controls set
        bool male;
    };
    std::vector<Character> Characters() const;
    // The per-character controls follow the voice switch and the voice groups.
    void EnableCharacters(platform::Dialog& dialog);
};

namespace auto_dialog {
inline constexpr int kCharWait = 1019, kAddedWait = 1021, kMinWait = 1023;
inline constexpr int kNoWaitWithoutVoice = 1018, kOk = 1017, kCancel = 2;
}  // namespace auto_dialog

class AutoAdvanceDialog final : public SettingsDialog {
  public:
    using SettingsDialog::SettingsDialog;
    platform::Dialog Build() override;
    // OK checks the three waits in order; a value out of its range says so, puts back what the
    // earlier ones held and keeps the dialog open.
    void OnControl(platform::Dialog& dialog, int id) override;
};

namespace full_screen_dialog {
inline constexpr int kResolutionChange = 1020, kScaled = 1023, kOk = 1, kCancel = 2;
}  // namespace full_screen_dialog

class FullScreenMethodDialog final : public SettingsDialog {
  public:
    using SettingsDialog::SettingsDialog;
    platform::Dialog Build() override;
    void OnControl(platform::Dialog& dialog, int id) override;
    // Cancel puts back the method the dialog opened with.
    void OnCancel(platform::Dialog& dialog) override;

  private:
    int m_savedMethod = 0;
};

namespace about_dialog {
inline constexpr int kOk = 1006;
}  // namespace about_dialog

// The game's caption and the player's version.
platform::Dialog AboutDialogFor(const std::string& captionSjis, const std::string& versionUtf8);

class AboutDialog final : public SettingsDialog {
  public:
    using SettingsDialog::SettingsDialog;
    platform::Dialog Build() override;
    void OnControl(platform::Dialog& dialog, int id) override;
};

}  // namespace qor
