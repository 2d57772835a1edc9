// The saved-game file ("save/fileNN.dat"): its records, one struct per section, and the codec
// that writes them byte for byte and reads them back from an untrusted file.
//
// The file is a run of little-endian 32-bit words. Strings are zero-terminated and padded with
// zeros to whole words (n bytes take (n + 4) / 4 words); names in fixed fields (16, 32 or 64
// bytes) end at their first zero. In order:
//   header      marker 1, 12 zero bytes, memo (64), comment (32), last voice (32), script file
//               (16), section (32), block (32), line, read offset: 232 bytes
//   texts       the page text and the prepared text, as strings
//   channels    bgm mode, a reserved word, bgm name (16), se mode, se name (16), env mode, env
//               name (16)
//   run state   mono mode + 1, current window, play mode, wait state, step flag, continue flag
//   "STK"       frame records up to "VAR"
//   "VAR"       variable records up to "DEF"; a container record is followed by its elements
//   "DEF"       named-constant records up to "SEL"
//   "SEL"       the choice count and the choices
//   "WND"       window records (18 words, then "FRM", "FP", "PP", "BTN" blocks) up to "SPR"
//   "SPR"       sprite records (12 words) up to "BUF"
//   "BUF"       the screen-effect record (14 words)
//   "BTN"       button records up to "ANM"
//   "ANM" "GG"  gauge records (10 words) up to the end of the file
// Windows, sprites, buttons and gauges carry no count: the reader knows where a run ends only by
// the tag after it, so a record whose leading word reads as that tag cannot be stored as it is
// (the encoder says so in its notes). Window buttons run up to "SPR": only the last window can
// carry buttons in a file that reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/named_value.h"

namespace qor {

struct SavedHeader {
    std::string memo;        // the "memo" text, at most 63 bytes
    std::string comment;     // the save screen's comment, at most 31 bytes
    std::string lastVoice;   // voice of the newest backlog entry; empty with an empty backlog
    std::string scriptFile;  // at most 15 bytes
    std::string section;     // current section label, at most 31 bytes
    std::string block;       // current block name, at most 31 bytes
    int32_t line = 0;
    int32_t readOffset = 0;  // read position in the command buffer, from its start
    bool operator==(const SavedHeader&) const = default;
};

struct SavedTexts {
    std::string pageText;      // the current-text buffer
    std::string preparedText;  // the command buffer from its start
    bool operator==(const SavedTexts&) const = default;
};

// The sound channels' memory of what to play again after a load.
struct SavedChannels {
    int32_t bgmMode = 0;
    int32_t reserved = 0;
    std::string bgmName;  // names at most 15 bytes
    int32_t seMode = 0;
    std::string seName;
    int32_t envMode = 0;
    std::string envName;
    bool operator==(const SavedChannels&) const = default;
};

struct SavedRunState {
    int32_t monoModePlusOne = 0;  // the mono mode + 1; 0 when mono is off
    int32_t currentWindow = 0;
    int32_t playMode = 0;
    int32_t waitState = 0;
    int32_t stepFlag = 0;  // written, never read back by a load
    int32_t continueFlag = 0;
    bool operator==(const SavedRunState&) const = default;
};

// A call frame of the root context, outermost first. Which fields are stored depends on the name:
// "jsb" section and line, "gsb" file, section, line and block, "wh" the line of the loop head;
// "top" and any other name store nothing but the name.
struct SavedFrame {
    std::string name;
    std::string file, section, block;
    int32_t line = 0;
    bool operator==(const SavedFrame&) const = default;
};

struct SavedChoice {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::string text;
    bool operator==(const SavedChoice&) const = default;
};

// Four bytes kept in one word, the first in the highest bits.
struct PackedBytes {
    uint8_t first = 0, second = 0, third = 0, fourth = 0;
    bool operator==(const PackedBytes&) const = default;
};

struct SavedWindowFrame {  // "FRM"
    std::string picture;   // names in 16-byte fields hold at most 15 bytes
    int32_t x = 0, y = 0;  // offset
    bool operator==(const SavedWindowFrame&) const = default;
};

struct SavedPageIcon {  // "PP", and the start of "FP"
    std::string picture;
    int32_t x = 0, y = 0, framesMinus1 = 0;
    bool operator==(const SavedPageIcon&) const = default;
};

struct SavedClickIcon : SavedPageIcon {  // "FP"
    int32_t follow = 0;                  // -1 when the icon follows the text
    bool operator==(const SavedClickIcon&) const = default;
};

// 28 words.
struct SavedWindowButton {
    std::string picture;  // at most 31 bytes
    std::string action;   // at most 31 bytes
    int32_t x = 0, y = 0;
    std::string labelPicture;        // empty when the button has no label picture
    int32_t labelX = 0, labelY = 0;  // 0, 0 without a label picture
    bool operator==(const SavedWindowButton&) const = default;
};

struct SavedWindow {
    PackedBytes core;  // the picture core's red, green, blue and background flag
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t mix = 0;
    int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    PackedBytes boxColour;  // red, green, blue and the byte stored after blue (the opacity)
    int32_t boxOpacity = 0;
    int32_t originX = 0, originY = 0;
    int32_t lineGap = 0, charGap = 0, lines = 0, charsPerLine = 0;
    // The optional blocks, each stored only when present. A load without "FRM" frees the frame
    // picture; without "FP", "PP" or "BTN" it leaves the icon or the buttons as they are, so an
    // empty button list (a "BTN" tag alone) is not the same as none.
    std::optional<SavedWindowFrame> frame;
    std::optional<SavedClickIcon> clickIcon;
    std::optional<SavedPageIcon> pageIcon;
    std::optional<std::vector<SavedWindowButton>> buttons;
    bool operator==(const SavedWindow&) const = default;
};

// 12 words. Without a picture the name is empty and x, y, frames and frame are 0.
struct SavedSprite {
    std::string picture;
    int32_t x = 0, y = 0, framesMinus1 = 0, frame = 0;
    int32_t spriteClass = 0, blendMode = 0, anchor = 0;
    int32_t sequence = 0;  // current animation sequence, a 16-bit value
    bool operator==(const SavedSprite&) const = default;
};

// 14 words.
struct SavedScreenEffects {
    int32_t waveState = 0, waveForm = 0;
    uint32_t fillColour = 0;  // COLORREF
    int32_t readTextColouring = 0;
    int32_t clickedButton = 0;
    int32_t weatherState = 0, weatherKind = 0;
    int32_t filterState = 0;
    std::string filterPicture;
    int32_t filterStepX = 0, filterStepY = 0;
    bool operator==(const SavedScreenEffects&) const = default;
};

// A button without a picture stores an empty name and 0 for x, y and the label offsets; its
// label text is stored all the same.
struct SavedButton {
    std::string picture;
    int32_t x = 0, y = 0;
    std::string label;
    int32_t labelX = 0, labelY = 0;
    bool operator==(const SavedButton&) const = default;
};

// 10 words.
struct SavedGauge {
    PackedBytes colour;  // red, green, blue and the byte after them
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t mix = 0, shown = 0, direction = 0, maximum = 0, value = 0;
    bool operator==(const SavedGauge&) const = default;
};

struct SaveFile {
    SavedHeader header;
    SavedTexts texts;
    SavedChannels channels;
    SavedRunState state;
    std::vector<SavedFrame> frames;
    // Values of tag '!', '$', '%' and '*'; a container's elements ('!', '$', '%') are stored under
    // the element name of its kind ("que", "stack" or "pool"), which is all that tells its kind,
    // so an empty container comes back as a container of no kind.
    NamedValueList variables;
    NamedValueList constants;
    std::vector<SavedChoice> choices;
    std::vector<SavedWindow> windows;
    std::vector<SavedSprite> sprites;
    SavedScreenEffects effects;
    std::vector<SavedButton> buttons;
    std::vector<SavedGauge> gauges;
};

// Equal as the file stores them: value lists by name, tag and the value of that tag (floats by
// their bits).
bool operator==(const SaveFile& a, const SaveFile& b);

struct EncodedSaveFile {
    std::vector<uint8_t> bytes;
    // Where the file holds something else than the records (a text cut to its field at a
    // character boundary, a record left out or one that would read back differently), one line
    // each naming the field, so the engine can report it. The file reads back as the records but
    // for what is listed.
    std::vector<std::string> notes;
};

EncodedSaveFile EncodeSaveFile(const SaveFile& save);

enum class SaveSection {
    Header,
    Texts,
    Channels,
    RunState,
    Frames,
    Variables,
    Constants,
    Choices,
    Windows,
    Sprites,
    ScreenEffects,
    Buttons,
    Gauges,
};
const char* SaveSectionName(SaveSection section);

struct SaveReadError {
    bool noSavedGame = false;  // the marker is not 1 (or the file is too short to hold one)
    size_t offset = 0;         // the byte where reading stopped
    SaveSection section = SaveSection::Header;
    std::string record;  // the record and field being read, e.g. "window 2, FRM picture"
    std::string reason;
    // "byte 1234, windows, window 2, FRM picture: <reason>"
    std::string Describe() const;
};

struct SaveReadResult {
    // With an error: the sections before `error->section` whole, that section's records read
    // whole before the error (a window once its 18 words are read, with the blocks read whole;
    // a single-record section stays as it was), the later ones empty.
    SaveFile save;
    std::optional<SaveReadError> error;
    bool ok() const { return !error; }
};

// Every read is checked against the bytes; a file that stops being readable gives the error
// and what was read before it.
SaveReadResult DecodeSaveFile(std::span<const uint8_t> bytes);

}  // namespace qor
