// Saving and loading games: each layer's records gathered into a save file and given back, the
// load checked whole before anything changes, the fade of the restored screen, and the quick slot.
#include <algorithm>

#include "app/engine.h"
#include "app/qor_base.h"
#include "graphics/blit.h"
#include "persistence/save_slots.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// The load operation's parameters.
enum LoadParam { kLoadStart = 0, kLoadDuration = 1, kLoadWait = 4, kLoadContinue = 5 };
constexpr int kLoadFadeMs = 500;

void Box(platform::Platform& platform, const char* captionUtf8, const char* textUtf8) {
    ShowMessage(platform, Sjis(captionUtf8), Sjis(textUtf8));
}

}  // namespace

// Collects the live state without changing it. LoadGame hands the same parts back, so a field
// added here needs its counterpart there.
SaveFile Engine::CurrentSave() const {
    SaveFile f;
    script.Save(f);
    text.Save(f);
    scene.Save(f);
    effects.Save(f.effects);
    f.channels = sound.channels.Save();
    // Stored one higher than the live value and lowered again in LoadGame: a mode of -1 goes into
    // the file as 0.
    f.state.monoModePlusOne = pictures.monoMode + 1;
    f.header.comment = saveComment;
    return f;
}

// True once the slot is written. Values that had to be cut are reported but do not stop the save.
// The globals and read marks follow only after a successful write, and their outcome does not
// affect the answer.
bool Engine::SaveGame(int slot, std::span<const uint32_t> thumbnail) {
    const EncodedSaveFile encoded = EncodeSaveFile(CurrentSave());
    if (!encoded.notes.empty()) {
        // What the file could not hold as it is (a memo or a name cut at its field), said once.
        std::string lines;
        for (const std::string& n : encoded.notes) lines += (lines.empty() ? "" : "\n") + n;
        ShowDebugMessage(platform, Sjis("セーブデータに収まらない値を切り詰めました。\n") +
                                       platform::Utf8ToSjis(lines).value_or(lines));
    }
    const auto pixels = std::as_bytes(thumbnail);
    const std::span<const uint8_t> thumb(reinterpret_cast<const uint8_t*>(pixels.data()),
                                         pixels.size());
    // The size is tested first, so an oversized save never reaches WriteSaveSlot. Both failures
    // show the same message.
    if (encoded.bytes.size() > kMaxSaveFileBytes ||
        !WriteSaveSlot(gameDir, slot, encoded.bytes, thumb)) {
        Box(platform, "確認", "セーブに失敗しました。");
        return false;
    }
    SaveGlobals();
    SaveReadMarks();
    return true;
}

bool Engine::LoadGame(int slot, bool confirm) {
    // Read before the question is asked, so a slot that cannot be read returns false with no box
    // at all.
    const auto bytes = ReadSaveSlot(gameDir, slot);
    if (!bytes) return false;
    if (confirm && platform.boxes().Show(Sjis("確認"), Sjis("ロードします。よろしいですか？"),
                                         platform::BoxButtons::OkCancel,
                                         platform::BoxIcon::None) != platform::BoxAnswer::Ok)
        return false;
    // The whole file and the script position it names are checked before anything changes.
    const SaveReadResult read = DecodeSaveFile(*bytes);
    if (read.error) {
        if (read.error->noSavedGame)
            Box(platform, "警告", "データがセーブされていません。");
        else
            Box(platform, "エラー", "ロードに失敗しました。");
        return false;
    }
    const SaveFile& f = read.save;
    // The last step that can refuse. From here on the load runs through to true, so any new check
    // belongs above this point.
    if (!script.ResumeScript(f.header)) {
        Box(platform, "ロード", "ロードできませんでした。");
        return false;
    }

    // Every slot is silenced before the layers are restored; the saved channels start again only
    // at the end, through Load.
    for (int s = 0; s < kSlotCount; ++s) sound.channels.StopChannelSlot(s);
    frame.textAdvanceMode = kAdvanceNormal;
    menu.Check(kMenuSkipToChoice, false);
    saveComment = f.header.comment;
    pictures.monoMode = f.state.monoModePlusOne - 1;
    script.Restore(f);
    scene.Restore(f);
    effects.Restore(f.effects);
    text.Restore(f);
    sound.channels.SetLastVoiceName(f.header.lastVoice);
    SaveReadMarks();

    const MessageWindow* cur = scene.Tables().Current();
    scene.Compose(cur && cur->state == kWindowShown);
    if (slot == kQuickSaveSlot)
        CopyRect(screens.front, screens.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    // The saved wait state and continue flag travel inside the operation, because the frame must
    // wait on the fade first. StepLoadFade puts them into force when the fade ends.
    Operation op;
    op.kind = kOpLoadFade;
    op.params[kLoadStart] = static_cast<int>(platform.clock().NowMs());
    op.params[kLoadDuration] = kLoadFadeMs;
    op.params[2] = kVsWidth;
    op.params[3] = kVsHeight;
    op.params[kLoadWait] = f.state.waitState;
    op.params[kLoadContinue] = f.state.continueFlag;
    script.SetOperation(op);
    frame.waitState = kWaitEffect;
    sound.channels.Load(f.channels);
    return true;
}

bool Engine::StepLoadFade(Operation& op) {
    // Progress runs from 0 to 256: with a duration of 500, 125 ms gives 64 and 250 ms gives 128.
    // The start time is cast back to unsigned, so the difference holds when the clock wraps, and
    // the max keeps the divisor from being zero.
    uint32_t q = (platform.clock().NowMs() - static_cast<uint32_t>(op.params[kLoadStart])) * 256u /
                 static_cast<uint32_t>(std::max(op.params[kLoadDuration], 1));
    // Skipping, or effects switched off, ends the fade on this very step.
    if (IsSkipping(frame.textAdvanceMode) || settings.effectsOff) q = 256;
    if (q < 256) {
        OpacityBlend(screens.front, screens.overlay, {0, 0, kVsWidth, kVsHeight, 0, 0},
                     static_cast<int>(q));
        return true;
    }
    CopyRect(screens.overlay, screens.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    CopyRect(screens.overlay, screens.front, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    frame.waitState = static_cast<uint32_t>(op.params[kLoadWait]);
    text.State().continueFlag = op.params[kLoadContinue] != 0;
    text.RestorePage();
    script.PopOperation();
    // A save made at a choice keeps the operations left after the pop and has its choices drawn
    // again with none highlighted. For any other wait state the remaining operations are cleared.
    if (frame.waitState == kWaitChoice) {
        ChoiceTable& choices = script.Choices();
        choices.highlighted = -1;
        text.ShowIfHidden();
        text.DrawChoices(choices);
        if (choices.count > 0) {
            const MessageWindow* cur = scene.Tables().Current();
            const ChoiceRecord& first = choices.records[0];
            // Aims 4 pixels in from the record's left and 5 above its bottom: a window at (100,
            // 400) with a record at (20, 10) of height 32 gives (124, 437).
            if (cur)
                actionHost.GlideCursor({cur->x + first.x + 4, cur->y + first.y + first.height - 5});
        }
    } else {
        script.ClearOperations();
    }
    return true;
}

// While saving is disabled the save mode is not called at all.
bool Engine::QuickSave() {
    return script.saveEnabled && saveMode.QuickSave() != 0;
}

// Always asks for confirmation, unlike a LoadGame call that passes false.
bool Engine::QuickLoad() {
    return script.loadEnabled && LoadGame(kQuickSaveSlot, true);
}

}  // namespace qor
