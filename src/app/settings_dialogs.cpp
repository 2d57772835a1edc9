// The sound, automatic-advance, full-screen-method and version dialogs.
#include "app/settings_dialogs.h"

#include <algorithm>
#include <charconv>

#include "app/engine.h"
#include "app/window.h"
#include "base/version.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

using platform::Dialog;
using platform::DialogControl;
using K = DialogControl::Kind;

// Labels are written here as UTF-8 and stored as Shift_JIS. What `value` means depends on the
// kind: on or off for a check or radio button, the position for a slider.
DialogControl Control(K kind, int id, const char* labelUtf8, int value = 0) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.labelSjis = Sjis(labelUtf8);
    c.value = value;
    return c;
}
// Texts and marks share id 0, since no handler looks them up.
DialogControl Text(const char* utf8) {
    return Control(K::Text, 0, utf8);
}
// A separator or a group's start or end.
DialogControl Mark(K kind, bool sameLine = false) {
    DialogControl c = Control(kind, 0, "");
    c.sameLine = sameLine;
    return c;
}
// A text as wide as `width`, so that what follows it on its line lines up with the rows below.
DialogControl Label(const char* utf8, int width = 200) {
    DialogControl c = Text(utf8);
    c.width = width;
    return c;
}
DialogControl Slider(int id, int value, int width = 0) {
    DialogControl c = Control(K::Slider, id, "", value);
    c.width = width;
    return c;
}
// The number goes in as text because AutoAdvanceDialog::OnControl parses the text again on OK. The
// label carries the unit.
DialogControl Number(int id, int value, int max, const char* unitUtf8) {
    DialogControl c = Control(K::Number, id, unitUtf8);
    c.text = std::to_string(value);
    c.max = max;
    return c;
}
DialogControl SameLine(DialogControl c) {
    c.sameLine = true;
    return c;
}

// The line under a dialog's controls and its two buttons.
void AddOkCancel(Dialog& d, int ok, int cancel) {
    d.controls.push_back(Mark(K::Separator));
    d.controls.push_back(Control(K::Button, ok, "OK"));
    d.controls.push_back(SameLine(Control(K::Button, cancel, "キャンセル")));
}

// A dialog's number as the system reads an edit box: unsigned digits, nothing else.
std::optional<uint32_t> ReadUnsigned(const std::string& text) {
    uint32_t v = 0;
    // from_chars takes no sign or leading space for an unsigned value, and stops at the first
    // character that is not a digit. So "12" gives 12, while "-1", "12a" and "4294967296" (too
    // large for 32 bits) give nothing.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

// ---- every dialog ----

bool SettingsDialog::Idle() {
    // Handles at most one message a call; true means there was one, false that the queue was
    // empty.
    auto m = m_e.platform.queue().Take();
    if (!m) return false;
    // Quit is held back along with Close, in the order they came, until Run posts them again.
    if (m->msg == platform::Msg::Close || m->msg == platform::Msg::Quit)
        m_held.push_back(*m);
    else
        m_e.window.Send(*m);
    return true;
}

void SettingsDialog::Run() {
    Dialog dialog = Build();
    m_e.dialogOpen = true;
    m_e.platform.video().RunDialog(dialog, *this);
    m_e.dialogOpen = false;
    // Posted only after the flag is down, so the window meets these messages as if they had
    // arrived once the dialog was gone.
    for (const platform::Message& m : m_held) m_e.platform.queue().Post(m);
    m_held.clear();
}

// ---- sound ----

std::vector<SoundDialog::Character> SoundDialog::Characters() const {
    // The result has one entry for each slider id, the female table's first, then the male
    // table's, and ends with the entry for the remaining voices. It is rebuilt on each call, so it
    // follows the tables as they stand.
    std::vector<Character> out;
    const SoundChannels& ch = m_e.sound.channels;
    // Marks the voice indexes some table entry has claimed, one flag for each character volume.
    std::vector<bool> named(m_e.sound.settings.characterVolume.size(), false);
    auto add = [&](const VoicePrefix& p, bool male) {
        // Several prefixes may share one slider. The first one met supplies the switch and the
        // sex, so an id found in both tables counts as female.
        for (const Character& c : out)
            if (c.sliderId == p.sliderId) return;
        Character c{p.sliderId, p.switchId, ch.VoiceIndexesFor(p.sliderId), male};
        for (int v : c.voices) named[v] = true;
        out.push_back(std::move(c));
    };
    for (const VoicePrefix& p : m_e.sound.channels.Tables().female) add(p, false);
    for (const VoicePrefix& p : m_e.sound.channels.Tables().male) add(p, true);
    Character other{sound_dialog::kOtherSlider, sound_dialog::kOtherSwitch, {}, false};
    // With five voices of which 0 and 3 are claimed, this entry receives 1, 2 and 4. It is added
    // even when it receives none.
    for (size_t v = 0; v < named.size(); ++v)
        if (!named[v]) other.voices.push_back(static_cast<int>(v));
    out.push_back(std::move(other));
    return out;
}

// There is no Cancel button, because OnControl applies each change as it is made and keeps nothing
// to go back to.
Dialog SoundDialog::Build() {
    using namespace sound_dialog;
    const SoundSettings& s = m_e.sound.settings;
    Dialog d;
    d.titleSjis = Sjis("サウンド設定");
    d.defaultButton = kOk;
    struct Group3 {
        const char* name;
        int on, slider, onValue, volume;
    } groups[] = {{"音楽", kMusicOn, kMusicVolume, s.musicOn, s.musicVolume},
                  {"音声", kVoiceOn, kVoiceVolume, s.voiceOn, s.voiceVolume},
                  {"効果音", kEffectOn, kEffectVolume, s.effectOn, s.effectVolume}};
    for (const Group3& g : groups) {
        // The music group starts the row; the voice and effect groups are placed beside it.
        d.controls.push_back(Mark(K::BeginGroup, g.on != kMusicOn));
        d.controls.push_back(Text(g.name));
        d.controls.push_back(Control(K::Check, g.on, "あり", g.onValue != 0));
        d.controls.push_back(Slider(g.slider, g.volume, 160));
        d.controls.push_back(Mark(K::EndGroup));
    }
    d.controls.push_back(Mark(K::Separator));
    // One row per character: the name, the volume and its switch.
    for (const Character& c : Characters()) {
        // This label stays for the entry no prefix matches. The search does not stop at a match,
        // so where prefixes share a slider, the last one's label is shown.
        std::string label = Sjis("その他");
        for (const auto* table :
             {&m_e.sound.channels.Tables().female, &m_e.sound.channels.Tables().male})
            for (const VoicePrefix& p : *table)
                if (p.sliderId == c.sliderId) label = p.label;
        // The label is set directly, not through Label's argument, because it is already Shift_JIS
        // and must not be converted twice.
        DialogControl name = Label("", 80);
        name.labelSjis = label;
        d.controls.push_back(name);
        // One slider may stand for several voices, so the row shows the first one's setting; an
        // entry without voices shows index 0.
        const int first = c.voices.empty() ? 0 : c.voices.front();
        d.controls.push_back(SameLine(Slider(c.sliderId, s.characterVolume[first], 300)));
        d.controls.push_back(
            SameLine(Control(K::Check, c.switchId, "あり", s.characterOn[first] != 0)));
    }
    d.controls.push_back(Mark(K::Separator));
    d.controls.push_back(Control(K::Check, kFadeMusic, "音楽をフェードアウトする", s.fadeMusic));
    d.controls.push_back(
        Control(K::Check, kLowerMusic, "音声再生時 音楽の音量を下げる", s.lowerMusicDuringVoice));
    d.controls.push_back(
        Control(K::Check, kStopVoiceOnClick, "クリック時音声を停止する", s.stopVoiceOnClick));
    d.controls.push_back(Control(K::Button, kOk, "OK"));
    EnableCharacters(d);
    return d;
}

// Bit 2 of voiceGroups enables the female rows and bit 1 the male ones, both only while voices are
// on. With voiceGroups at 2, the female rows and the remaining-voices row are live and the male
// rows greyed. That last row needs just one of the groups.
void SoundDialog::EnableCharacters(Dialog& d) {
    const SoundSettings& s = m_e.sound.settings;
    const bool female = s.voiceOn && (s.voiceGroups & 2), male = s.voiceOn && (s.voiceGroups & 1);
    for (const Character& c : Characters()) {
        const bool on = c.sliderId == sound_dialog::kOtherSlider ? female || male
                        : c.male                                 ? male
                                                                 : female;
        for (int id : {c.sliderId, c.switchId})
            if (DialogControl* ctl = d.Find(id)) ctl->enabled = on;
    }
}

// The control already holds its new value when this is called. Volumes and the three main switches
// go through the sound channels, while the plain options are written straight to the settings.
void SoundDialog::OnControl(Dialog& d, int id) {
    using namespace sound_dialog;
    SoundSettings& s = m_e.sound.settings;
    SoundChannels& ch = m_e.sound.channels;
    const DialogControl* c = d.Find(id);
    if (!c) return;
    switch (id) {
        case kMusicVolume:
            ch.SetMusicVolume(c->value);
            return;
        case kVoiceVolume:
            ch.SetVoiceVolume(c->value);
            return;
        case kEffectVolume:
            ch.SetEffectVolume(c->value);
            return;
        case kMusicOn:
            ch.SetMusicOn(c->value != 0);
            return;
        case kVoiceOn:
            ch.SetVoiceOn(c->value != 0);
            // EnableCharacters reads the voice switch from the settings, so it has to run after
            // the switch has changed.
            EnableCharacters(d);
            return;
        case kEffectOn:
            ch.SetEffectsOn(c->value != 0);
            return;
        case kFadeMusic:
            s.fadeMusic = c->value;
            return;
        case kLowerMusic:
            s.lowerMusicDuringVoice = c->value;
            return;
        case kStopVoiceOnClick:
            s.stopVoiceOnClick = c->value;
            return;
        case kOk:
            d.done = true;
            return;
        default:
            break;
    }
    // Character ids come from the voice tables and so cannot be switch cases. The value goes to
    // every voice under the control: for voices 2 and 5, moving the slider to 40 sets both to 40.
    for (const Character& ch : Characters()) {
        for (int v : ch.voices) {
            if (id == ch.sliderId) s.characterVolume[v] = c->value;
            if (id == ch.switchId) s.characterOn[v] = c->value;
        }
    }
}

// ---- automatic advance ----

Dialog AutoAdvanceDialog::Build() {
    using namespace auto_dialog;
    const SystemSettings& s = m_e.settings;
    Dialog d;
    d.titleSjis = Sjis("自動送り速度");
    d.defaultButton = kOk;
    // The limits and the ranges in the unit texts appear again in OnControl's table, which does
    // the refusing on OK, so the two must be changed together.
    d.controls = {
        Label("1文字あたりの待ち時間"),
        SameLine(Number(kCharWait, s.autoCharWaitMs, 1000, "ミリ秒 (0～1000)")),
        Label("クリック待ち時間"),
        SameLine(Number(kAddedWait, s.autoAddedWaitS, 10, "秒 (0～10)")),
        Label("最小待ち時間"),
        SameLine(Number(kMinWait, s.autoMinWaitS, 100, "秒 (0～100)")),
        Control(K::Check, kNoWaitWithoutVoice, "音声のないテキストにウェイトをかけない",
                s.noWaitWithoutVoice),
    };
    AddOkCancel(d, kOk, kCancel);
    return d;
}

// Nothing typed or ticked reaches the settings before OK, so Cancel only has to close the dialog.
void AutoAdvanceDialog::OnControl(Dialog& d, int id) {
    using namespace auto_dialog;
    if (id == kCancel) {
        d.done = true;
        return;
    }
    if (id != kOk) return;
    SystemSettings& s = m_e.settings;
    struct Wait {
        int control;
        int32_t SystemSettings::*setting;
        uint32_t max;
        const char* message;
    } waits[] = {
        {kCharWait, &SystemSettings::autoCharWaitMs, 1000,
         "文字あたりの待ち時間範囲は0～1000ミリ秒です。"},
        {kAddedWait, &SystemSettings::autoAddedWaitS, 10, "クリック待ち時間範囲は0～10秒です。"},
        {kMinWait, &SystemSettings::autoMinWaitS, 100, "最小待ち時間範囲は0～100秒です。"},
    };
    // Kept because the loop writes each wait as soon as it passes. Entering 500, 12 and 3 stores
    // 500 first, then fails on 12 as it is over 10, and the first wait returns to its value from
    // this copy.
    const SystemSettings before = s;
    for (size_t i = 0; i < std::size(waits); ++i) {
        // The result is used without a null test, so each id in the table must belong to a control
        // that Build adds.
        DialogControl* edit = d.Find(waits[i].control);
        const std::optional<uint32_t> v = ReadUnsigned(edit->text);
        if (!v || *v > waits[i].max) {
            ShowMessage(m_e.platform, Sjis("範囲指定エラー"), Sjis(waits[i].message));
            // What the waits before it took goes back, in the settings and in their boxes.
            for (size_t j = 0; j < i; ++j) {
                s.*waits[j].setting = before.*waits[j].setting;
                d.Find(waits[j].control)->text = std::to_string(before.*waits[j].setting);
            }
            // Leaves `done` unset, so the player can correct the number. The waits after the
            // failed one have not been looked at, and their boxes keep what was typed.
            return;
        }
        s.*waits[i].setting = static_cast<int32_t>(*v);
    }
    // Reached only when all three waits were accepted, so a refused OK leaves this option as it
    // was too.
    s.noWaitWithoutVoice = d.Find(kNoWaitWithoutVoice)->value;
    d.done = true;
}

// ---- full-screen method ----

Dialog FullScreenMethodDialog::Build() {
    using namespace full_screen_dialog;
    // Taken at each Build, which Run calls on every opening, so Cancel returns to the method of
    // this opening and not of an earlier one.
    m_savedMethod = m_e.settings.fullScreenMethod;
    Dialog d;
    d.titleSjis = Sjis("ﾌﾙｽｸﾘｰﾝﾓｰﾄﾞ設定");
    d.defaultButton = kOk;
    d.controls = {
        Control(K::Radio, kResolutionChange, "解像度の変更(画面の解像度を800x600に変更します)",
                m_savedMethod == 0),
        Control(K::Radio, kScaled,
                "拡大表示(4:3比率以外の液晶ﾃﾞｨｽﾌﾟﾚｲ向け・処理が遅くなる可能性があります)",
                m_savedMethod == 1),
    };
    AddOkCancel(d, kOk, kCancel);
    return d;
}

void FullScreenMethodDialog::OnControl(Dialog& d, int id) {
    using namespace full_screen_dialog;
    if (id == kResolutionChange || id == kScaled) {
        // Takes effect at the next switch to full screen.
        m_e.settings.fullScreenMethod = id == kScaled ? 1 : 0;
        // Both radio values are set here, so exactly one of them is on after a click.
        d.Find(kResolutionChange)->value = id == kResolutionChange;
        d.Find(kScaled)->value = id == kScaled;
    } else if (id == kOk) {
        // The choice is already in the settings, so OK has nothing left to store.
        d.done = true;
    } else if (id == kCancel) {
        // The button shares OnCancel with the handler's own cancel call, so both ways out put the
        // method back.
        OnCancel(d);
    }
}

void FullScreenMethodDialog::OnCancel(Dialog& d) {
    m_e.settings.fullScreenMethod = m_savedMethod;
    d.done = true;
}

// ---- version ----

Dialog AboutDialogFor(const std::string& captionSjis, const std::string& versionUtf8) {
    Dialog d;
    d.titleSjis = Sjis("バージョン情報");
    d.defaultButton = about_dialog::kOk;
    // Created empty and filled afterwards, because the caption arrives in Shift_JIS and Text would
    // convert it as UTF-8. The version below is UTF-8 and goes through Text as usual.
    DialogControl caption = Text("");
    caption.labelSjis = captionSjis;
    d.controls = {caption, Text(("qor " + versionUtf8).c_str()), Mark(K::Separator),
                  Control(K::Button, about_dialog::kOk, "OK")};
    return d;
}

Dialog AboutDialog::Build() {
    // The title is passed on unconverted, so the script engine has to hold it in Shift_JIS.
    return AboutDialogFor(m_e.script.titleText, kVersion);
}

void AboutDialog::OnControl(Dialog& d, int id) {
    if (id == about_dialog::kOk) d.done = true;
}

}  // namespace qor
