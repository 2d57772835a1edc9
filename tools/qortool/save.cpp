// qortool save: print a saved-game file section by section and record by record, or check that
// the player can read it.
#include <cstdio>
#include <string>
#include <vector>

#include "persistence/save_file.h"
#include "persistence/save_slots.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "qortool/commands.h"

namespace qortool {

namespace {

using namespace qor;

// A Shift-JIS text as a quoted UTF-8 string, control bytes escaped.
std::string Q(std::string_view sjis) {
    std::string out = "\"";
    // Conversion comes before escaping because the second byte of a Shift-JIS character can equal
    // a backslash. In UTF-8 the bytes of a multibyte character are all 0x80 or higher, so testing
    // byte by byte cannot split one.
    for (char c : platform::SjisToUtf8(sjis)) {
        // Where char is signed, the UTF-8 byte 0xE3 would be -29 and pass the control-byte test
        // below; unsigned, it is 227 and is copied as it is.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (u < 0x20) {
            char buf[8];
            // Byte 7 becomes \x07, four characters and the terminator, which fit the buffer.
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The wide parameter takes the signed 32-bit fields and the list sizes alike.
std::string N(int64_t v) {
    return std::to_string(v);
}

// Always eight digits, so 255 prints as 0x000000FF and values line up between dumps.
std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string Bytes(PackedBytes b) {
    return N(b.first) + "," + N(b.second) + "," + N(b.third) + "," + N(b.fourth);
}

std::string At(int32_t x, int32_t y) {
    return N(x) + "," + N(y);
}

void Line(int indent, const std::string& text) {
    // The width applies to an empty string, so indent 2 prints four spaces and indent 0 none.
    std::printf("%*s%s\n", indent * 2, "", text.c_str());
}

// The leading sign tells the type: % integer, ! float, $ string, * list. A list shows only its
// element count here, 0 when it has no list object; PrintValues prints the elements.
std::string Value(const NamedValue& v) {
    switch (v.tag) {
        case kTagInt:
            return "% " + N(v.i);
        case kTagFloat: {
            char buf[48];
            std::snprintf(buf, sizeof buf, "! %g", static_cast<double>(v.f));
            return buf;
        }
        case kTagString:
            return "$ " + Q(v.s);
        default:
            return "* " + N(v.list ? v.list->size() : 0) + " elements";
    }
}

// Goes one level down: the elements of a list are printed beneath it, but a list inside a list
// appears only as its count.
void PrintValues(const NamedValueList& list) {
    for (const NamedValue& v : list) {
        Line(1, Q(v.name) + " " + Value(v));
        if (v.list)
            for (const NamedValue& e : *v.list) Line(2, Q(e.name) + " " + Value(e));
    }
}

// Which fields are printed depends on the frame's name: a "jsb" frame shows section and line, a
// "gsb" frame also file and block, a "wh" frame just the line. Any other name is printed alone.
void PrintFrame(const SavedFrame& f) {
    std::string s = Q(f.name);
    if (f.name == "jsb")
        s += " section " + Q(f.section) + " line " + N(f.line);
    else if (f.name == "gsb")
        s += " file " + Q(f.file) + " section " + Q(f.section) + " line " + N(f.line) + " block " +
             Q(f.block);
    else if (f.name == "wh")
        s += " line " + N(f.line);
    Line(1, s);
}

// The first three lines are printed for every window. The frame, the icons and the buttons are
// optional, and each gets a line only when the save holds it.
void PrintWindow(size_t i, const SavedWindow& w) {
    Line(1, N(i) + " core " + Bytes(w.core) + " at " + At(w.x, w.y) + " size " + N(w.width) + "x" +
                N(w.height) + " mix " + N(w.mix));
    Line(2, "box at " + At(w.boxX, w.boxY) + " size " + N(w.boxWidth) + "x" + N(w.boxHeight) +
                " colour " + Bytes(w.boxColour) + " opacity " + N(w.boxOpacity));
    Line(2, "text origin " + At(w.originX, w.originY) + " line gap " + N(w.lineGap) +
                " character gap " + N(w.charGap) + " lines " + N(w.lines) +
                " characters per line " + N(w.charsPerLine));
    if (const auto& f = w.frame) Line(2, "FRM " + Q(f->picture) + " offset " + At(f->x, f->y));
    // The frame count is printed as stored, one less than the real count, so a four-frame icon
    // shows 3.
    if (const auto& c = w.clickIcon)
        Line(2, "FP " + Q(c->picture) + " at " + At(c->x, c->y) + " frames-1 " +
                    N(c->framesMinus1) + " follow " + N(c->follow));
    if (const auto& p = w.pageIcon)
        Line(2,
             "PP " + Q(p->picture) + " at " + At(p->x, p->y) + " frames-1 " + N(p->framesMinus1));
    // A button list that is present but empty still prints "BTN 0", which tells it apart from a
    // window without one.
    if (const auto& buttons = w.buttons) {
        Line(2, "BTN " + N(buttons->size()));
        for (size_t k = 0; k < buttons->size(); ++k) {
            const SavedWindowButton& b = (*buttons)[k];
            Line(3, N(k) + " " + Q(b.picture) + " action " + Q(b.action) + " at " + At(b.x, b.y) +
                        " label " + Q(b.labelPicture) + " at " + At(b.labelX, b.labelY));
        }
    }
}

// The sections up to the one where reading stopped; of that one only the records read whole.
void Dump(const SaveReadResult& r) {
    const SaveFile& s = r.save;
    // Compares section values, so it relies on SaveSection being declared in the order the file is
    // read. If reading stops in Windows, Choices is shown in full, Windows shows the records read
    // before the stop, and Sprites is left out. A section that is not a list has no whole records
    // to show, so it is left out when the error lies in it.
    auto shown = [&](SaveSection section, bool list) {
        return !r.error || r.error->section > section || (list && r.error->section == section);
    };
    // The count is the number of records held in memory, so for the section where reading stopped
    // it covers just those read whole.
    auto heading = [](SaveSection section, const char* tag, size_t count) {
        Line(0, std::string(SaveSectionName(section)) + " (" + tag + "): " + N(count));
    };
    if (shown(SaveSection::Header, false)) {
        const SavedHeader& h = s.header;
        Line(0, "header");
        Line(1, "memo " + Q(h.memo));
        Line(1, "comment " + Q(h.comment));
        Line(1, "last voice " + Q(h.lastVoice));
        Line(1, "script file " + Q(h.scriptFile) + " section " + Q(h.section) + " block " +
                    Q(h.block) + " line " + N(h.line) + " read offset " + N(h.readOffset));
    }
    if (shown(SaveSection::Texts, false)) {
        Line(0, "texts");
        Line(1, "page text " + Q(s.texts.pageText));
        Line(1, "prepared text " + Q(s.texts.preparedText));
    }
    if (shown(SaveSection::Channels, false)) {
        const SavedChannels& c = s.channels;
        Line(0, "channels");
        Line(1,
             "bgm mode " + N(c.bgmMode) + " name " + Q(c.bgmName) + " reserved " + N(c.reserved));
        Line(1, "se mode " + N(c.seMode) + " name " + Q(c.seName));
        Line(1, "env mode " + N(c.envMode) + " name " + Q(c.envName));
    }
    if (shown(SaveSection::RunState, false)) {
        const SavedRunState& st = s.state;
        Line(0, "run state");
        // The stored value is the mode plus one, leaving 0 to mean off: a stored 1 prints as mode
        // 0. The raw value follows in brackets.
        Line(1, "mono mode " + (st.monoModePlusOne ? N(st.monoModePlusOne - 1) : "off") +
                    " (stored " + N(st.monoModePlusOne) + ")");
        // The cast keeps the bit pattern, so a wait state of -1 prints as 0xFFFFFFFF.
        Line(1, "current window " + N(st.currentWindow) + " play mode " + N(st.playMode) +
                    " wait state " + Hex(static_cast<uint32_t>(st.waitState)) + " step flag " +
                    N(st.stepFlag) + " continue flag " + N(st.continueFlag));
    }
    if (shown(SaveSection::Frames, true)) {
        heading(SaveSection::Frames, "STK", s.frames.size());
        for (const SavedFrame& f : s.frames) PrintFrame(f);
    }
    if (shown(SaveSection::Variables, true)) {
        // Variables and constants share one record form, so PrintValues serves both.
        heading(SaveSection::Variables, "VAR", s.variables.size());
        PrintValues(s.variables);
    }
    if (shown(SaveSection::Constants, true)) {
        heading(SaveSection::Constants, "DEF", s.constants.size());
        PrintValues(s.constants);
    }
    if (shown(SaveSection::Choices, true)) {
        heading(SaveSection::Choices, "SEL", s.choices.size());
        // The position printed first is the record's index, counted from 0, as in the other
        // numbered sections below.
        for (size_t i = 0; i < s.choices.size(); ++i) {
            const SavedChoice& c = s.choices[i];
            Line(1, N(i) + " at " + At(c.x, c.y) + " size " + N(c.width) + "x" + N(c.height) + " " +
                        Q(c.text));
        }
    }
    if (shown(SaveSection::Windows, true)) {
        heading(SaveSection::Windows, "WND", s.windows.size());
        for (size_t i = 0; i < s.windows.size(); ++i) PrintWindow(i, s.windows[i]);
    }
    if (shown(SaveSection::Sprites, true)) {
        heading(SaveSection::Sprites, "SPR", s.sprites.size());
        for (size_t i = 0; i < s.sprites.size(); ++i) {
            const SavedSprite& p = s.sprites[i];
            Line(1, N(i) + " " + Q(p.picture) + " at " + At(p.x, p.y) + " frames-1 " +
                        N(p.framesMinus1) + " frame " + N(p.frame) + " class " + N(p.spriteClass) +
                        " blend " + N(p.blendMode) + " anchor " + N(p.anchor) + " sequence " +
                        N(p.sequence));
        }
    }
    // A single record like the header, so it is shown only when reading got past it completely.
    if (shown(SaveSection::ScreenEffects, false)) {
        const SavedScreenEffects& e = s.effects;
        Line(0, "screen effects (BUF)");
        Line(1, "wave state " + N(e.waveState) + " form " + N(e.waveForm) + " fill colour " +
                    Hex(e.fillColour) + " read-text colouring " + N(e.readTextColouring) +
                    " clicked button " + N(e.clickedButton));
        Line(1, "weather state " + N(e.weatherState) + " kind " + N(e.weatherKind) +
                    " filter state " + N(e.filterState) + " picture " + Q(e.filterPicture) +
                    " step " + At(e.filterStepX, e.filterStepY));
    }
    if (shown(SaveSection::Buttons, true)) {
        heading(SaveSection::Buttons, "BTN", s.buttons.size());
        for (size_t i = 0; i < s.buttons.size(); ++i) {
            const SavedButton& b = s.buttons[i];
            Line(1, N(i) + " " + Q(b.picture) + " at " + At(b.x, b.y) + " label " + Q(b.label) +
                        " at " + At(b.labelX, b.labelY));
        }
    }
    if (shown(SaveSection::Gauges, true)) {
        heading(SaveSection::Gauges, "ANM GG", s.gauges.size());
        for (size_t i = 0; i < s.gauges.size(); ++i) {
            const SavedGauge& g = s.gauges[i];
            Line(1, N(i) + " colour " + Bytes(g.colour) + " at " + At(g.x, g.y) + " size " +
                        N(g.width) + "x" + N(g.height) + " mix " + N(g.mix) + " shown " +
                        N(g.shown) + " direction " + N(g.direction) + " maximum " + N(g.maximum) +
                        " value " + N(g.value));
        }
    }
    // Goes to stdout with the dump, so a redirected dump records where it ends. RunSave reports
    // the same error on stderr.
    if (r.error) Line(0, "stopped: " + r.error->Describe());
}

}  // namespace

// Both subcommands decode the file in the same way and return the same exit code; "dump" only adds
// the printing. Wrong arguments return 2, an unreadable or faulty file 1.
int RunSave(const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[0] != "dump" && args[0] != "check")) {
        std::fprintf(stderr,
                     "usage: qortool save dump FILE   print every section and record\n"
                     "       qortool save check FILE  exit 0 when the player can read it, 1 "
                     "when not\n");
        return 2;
    }
    // The size limit is applied while reading, before any decoding starts.
    const auto bytes = platform::ReadWholeFile(args[1], kMaxSaveFileBytes);
    if (!bytes) {
        std::fprintf(stderr, "qortool save: cannot read %s\n", args[1].c_str());
        return 1;
    }
    const SaveReadResult result = DecodeSaveFile(*bytes);
    // Runs even when decoding failed, since the result still holds the sections read before the
    // error. The exit code is 1 in that case all the same.
    if (args[0] == "dump") Dump(result);
    if (result.error)
        std::fprintf(stderr, "qortool save: %s: %s\n", args[1].c_str(),
                     result.error->Describe().c_str());
    return result.ok() ? 0 : 1;
}

}  // namespace qortool
