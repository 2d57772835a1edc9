// Writing a saved-game file from its records, and comparing records as the file stores them.
#include "persistence/save_file.h"

#include <bit>
#include <iterator>
#include <string_view>

#include "base/byte_writer.h"
#include "persistence/save_format.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

using namespace save_format;

// What a string field keeps of `s`: the bytes before its first zero.
std::string_view StoredText(std::string_view s) {
    // With no zero in the string, find gives npos and substr keeps all of it. The result is a view
    // into the caller's bytes, so it must not outlive them.
    return s.substr(0, s.find('\0'));
}

using platform::FitSjis;

// Appends words, fields and strings, and notes each place where the file cannot hold what it
// was given, naming the record being written.
class Writer {
  public:
    // The notes vector is held by reference and must outlive the writer; EncodeSaveFile passes in
    // two members of the result it is building.
    Writer(std::vector<uint8_t>& out, std::vector<std::string>& notes) : m_w(out), m_notes(notes) {}

    // The name stays in force for later notes until the next call, so the Put functions set it
    // before writing a field that may be cut or a record that may be dropped.
    void Record(std::string name) { m_record = std::move(name); }
    // Builds lines such as "window 2, FRM picture: cut to 15 of 20 bytes". An empty field leaves
    // out the middle part, which suits notes about a whole record.
    void Note(std::string_view field, std::string_view what) {
        std::string line = m_record;
        if (!field.empty()) line.append(", ").append(field);
        m_notes.push_back(line.append(": ").append(what));
    }

    void Word(int32_t v) { m_w.I32(v); }
    void Tag(const save_format::Tag& tag) { m_w.U32(tag.word); }
    void Packed(PackedBytes b) { m_w.U32(Pack(b)); }
    void Zeros(size_t n) { m_w.Zeros(n); }
    // Writes exactly `size` bytes whatever the text length, so the fields after it keep their
    // place. `size` must be at least 1, because size - 1 is unsigned and would wrap.
    void Fixed(std::string_view s, size_t size, std::string_view field) {
        // One byte is kept back for the terminating zero, without which the reader rejects the
        // field. A 20-byte ASCII name in a 16-byte field keeps 15 bytes and leaves a note.
        const std::string_view kept = FitSjis(s, size - 1);
        if (kept.size() != s.size())
            Note(field, "cut to " + std::to_string(kept.size()) + " of " +
                            std::to_string(s.size()) + " bytes");
        m_w.FixedString(kept, size);
    }
    // A picture name that leads a record of a run ended by `closing`: a name that reads as that
    // tag would end the run, so it is stored empty.
    void LeadingName(std::string_view s, size_t size, const save_format::Tag& closing) {
        // The comparison uses the text as cut to the field, because that is what the reader will
        // see in the record's first word.
        if (FitSjis(s, size - 1) == closing.name) {
            Note("picture",
                 std::string("stored empty: the name reads as the ") + closing.name + " tag");
            s = {};
        }
        Fixed(s, size, "picture");
    }
    // Writes a string of any length with its zero and padding. A zero inside the text would end it
    // early for the reader, so the rest is dropped here and noted.
    void Text(std::string_view s, std::string_view field) {
        const std::string_view kept = StoredText(s);
        if (kept.size() != s.size()) Note(field, "cut at its zero byte");
        const size_t start = m_w.Size();
        m_w.CString(kept);
        // The formula counts the terminating zero and rounds up to whole words: 0 to 3 bytes of
        // text take 4 bytes, 4 to 7 take 8. Reader::Text advances by the same formula, so both
        // must change together.
        m_w.PadTo(start + (kept.size() + 4) / 4 * 4);
    }

  private:
    ByteWriter m_w;
    std::vector<std::string>& m_notes;
    std::string m_record;
};

// The order and widths here are the format: ReadHeader takes the same fields by position, with
// nothing in the file to mark where one begins.
void PutHeader(Writer& w, const SavedHeader& h) {
    w.Record("header");
    w.Word(kMarker);
    w.Zeros(kHeaderPaddingBytes);
    w.Fixed(h.memo, kMemoField, "memo");
    w.Fixed(h.comment, kTextField, "comment");
    w.Fixed(h.lastVoice, kTextField, "last voice");
    w.Fixed(h.scriptFile, kNameField, "script file");
    w.Fixed(h.section, kTextField, "section");
    w.Fixed(h.block, kTextField, "block");
    w.Word(h.line);
    w.Word(h.readOffset);
}

// Writes three sections that have no tags between them. The two texts vary in length, so the place
// of everything after them depends on their padding being right.
void PutTextsChannelsState(Writer& w, const SaveFile& save) {
    w.Record("texts");
    w.Text(save.texts.pageText, "page text");
    w.Text(save.texts.preparedText, "prepared text");
    const SavedChannels& c = save.channels;
    w.Record("channels");
    w.Word(c.bgmMode);
    w.Word(c.reserved);
    w.Fixed(c.bgmName, kNameField, "bgm name");
    w.Word(c.seMode);
    w.Fixed(c.seName, kNameField, "se name");
    w.Word(c.envMode);
    w.Fixed(c.envName, kNameField, "env name");
    const SavedRunState& s = save.state;
    // The run state is six plain words in this order. Words cannot be cut and raise no notes, so
    // the record name is left at "channels".
    for (int32_t v :
         {s.monoModePlusOne, s.currentWindow, s.playMode, s.waitState, s.stepFlag, s.continueFlag})
        w.Word(v);
}

// Frames have no count and no length. The reader takes records until it meets the VAR tag, and
// works out the size of each from its name.
void PutFrames(Writer& w, const std::vector<SavedFrame>& frames) {
    w.Tag(kFrames);
    for (size_t i = 0; i < frames.size(); ++i) {
        const SavedFrame& f = frames[i];
        w.Record(Numbered("frame", i));
        // A name of "VAR" padded to a word has the same bytes as the tag, so the reader would end
        // the frames there and take the rest for variables. The whole frame is left out, since its
        // fields would mean nothing without the name.
        if (StoredText(f.name) == kVariables.name) {
            w.Note("", "not stored: its name reads as the VAR tag");
            continue;
        }
        w.Text(f.name, "name");
        // These branches must match the ones in ReadFrames field for field. If one side wrote or
        // read a field more, the next frame's name would be looked for in the wrong place.
        if (f.name == "jsb") {
            w.Text(f.section, "section");
            w.Word(f.line);
        } else if (f.name == "gsb") {
            w.Text(f.file, "file");
            w.Text(f.section, "section");
            w.Word(f.line);
            w.Text(f.block, "block");
        } else if (f.name == "wh") {
            w.Word(f.line);
        }
    }
}

// The tags that hold one plain value. Containers are left out, which is why a container inside a
// container is not stored.
bool IsScalar(char tag) {
    return tag == kTagFloat || tag == kTagString || tag == kTagInt;
}

// The name is a parameter of its own so that PutElements can store a value under the shared
// element name instead of the one it has.
void PutValue(Writer& w, std::string_view name, const NamedValue& v) {
    w.Text(name, "name");
    // Going through uint8_t keeps the upper three bytes zero even where char is signed; the reader
    // compares the whole word.
    w.Word(static_cast<uint8_t>(v.tag));
    // A container ends after its tag word. Its elements follow as records of their own, written by
    // PutElements.
    if (v.tag == kTagFloat)
        w.Word(std::bit_cast<int32_t>(v.f));
    else if (v.tag == kTagInt)
        w.Word(v.i);
    else if (v.tag == kTagString)
        w.Text(v.s, "value");
}

// A container's elements, all under one element name (the first element's when it names a kind,
// else "que") so that the reader takes every one of them back; returns the name.
std::string PutElements(Writer& w, const NamedValueList& elements) {
    std::string kind = "que";
    // Looks at the first storable element and stops there, whether or not its name is a kind. For
    // elements named "a" and "stack" the result is still "que".
    for (const NamedValue& e : elements) {
        if (!IsScalar(e.tag)) continue;
        if (IsElementName(e.name)) kind = e.name;
        break;
    }
    bool renamed = false, stored = false;
    for (const NamedValue& e : elements) {
        if (!IsScalar(e.tag)) {
            w.Note("", "an element that is no float, string or integer is not stored");
            continue;
        }
        // The note is raised once after the loop, however many elements were renamed.
        renamed = renamed || e.name != kind;
        stored = true;
        PutValue(w, kind, e);
    }
    if (renamed) w.Note("", "elements stored under the name " + kind);
    // An empty result tells PutValues that nothing was written after the container, so the reader
    // will still accept any kind of element name there.
    return stored ? kind : std::string();
}

// Variables and constants share this code and differ in the tag that ends them. Values that cannot
// be stored are skipped with a note, and `i` still counts them, so the numbers in notes match
// positions in the list.
void PutValues(Writer& w, const NamedValueList& list, const char* what,
               const save_format::Tag& closing) {
    // After a container the reader takes the records that follow with an element name (the
    // container's, or any while it has none) as its elements.
    std::optional<std::string> openElements;
    size_t i = 0;
    for (const NamedValue& v : list) {
        w.Record(Numbered(what, i++));
        // Nothing is written for a skipped value, so `openElements` stays as it is: the next
        // record written still comes straight after the container.
        if (StoredText(v.name) == closing.name) {
            w.Note("", std::string("not stored: its name reads as the ") + closing.name + " tag");
            continue;
        }
        if (v.tag == kTagList) {
            PutValue(w, v.name, v);
            // A container without a list is treated like an empty one.
            openElements = v.list ? PutElements(w, *v.list) : std::string();
            continue;
        }
        if (!IsScalar(v.tag)) {
            w.Note("", "not stored: a value of this tag has no record");
            continue;
        }
        const std::string_view name = StoredText(v.name);
        // Follows the test ReadElements makes. After an empty container, a plain variable called
        // "pool" is read as its first element; after a container of "que" elements the same
        // variable stays a variable.
        if (openElements && IsElementName(name) &&
            (openElements->empty() || *openElements == name)) {
            w.Note("", "reads back as an element of the container before it");
            // Once the reader has taken this record, the container has this kind, so later records
            // are tested against it.
            openElements = std::string(name);
        } else {
            // A record that does not fit ends the container for the reader too, and later element
            // names are then ordinary values again.
            openElements.reset();
        }
        PutValue(w, v.name, v);
    }
}

// Choices are the one list stored with a count, so they need no check against the tag that
// follows.
void PutChoices(Writer& w, const std::vector<SavedChoice>& choices) {
    w.Tag(kChoices);
    w.Word(static_cast<int32_t>(choices.size()));
    for (size_t i = 0; i < choices.size(); ++i) {
        const SavedChoice& c = choices[i];
        w.Record(Numbered("choice", i));
        for (int32_t v : {c.x, c.y, c.width, c.height}) w.Word(v);
        w.Text(c.text, "text");
    }
}

// A button takes 28 words: three 32-byte fields and four numbers. With an empty list the BTN tag
// is still written, which the reader turns into a list that is present but empty.
void PutWindowButtons(Writer& w, size_t window, const std::vector<SavedWindowButton>& buttons) {
    w.Tag(kButtons);
    for (size_t k = 0; k < buttons.size(); ++k) {
        const SavedWindowButton& b = buttons[k];
        w.Record(Numbered("window", window) + ", " + Numbered("button", k));
        // The picture name is the first thing in the record, where the reader tests for SPR before
        // each button. The action and label picture lie deeper in the record and may hold any
        // text.
        w.LeadingName(b.picture, kTextField, kSprites);
        w.Fixed(b.action, kTextField, "action");
        w.Word(b.x);
        w.Word(b.y);
        w.Fixed(b.labelPicture, kTextField, "label picture");
        w.Word(b.labelX);
        w.Word(b.labelY);
    }
}

// The tag and the fields both icon blocks start with.
void PutIcon(Writer& w, const save_format::Tag& tag, const SavedPageIcon& icon) {
    w.Tag(tag);
    w.Fixed(icon.picture, kNameField, std::string(tag.name) + " picture");
    for (int32_t v : {icon.x, icon.y, icon.framesMinus1}) w.Word(v);
}

void PutWindows(Writer& w, const std::vector<SavedWindow>& windows) {
    w.Tag(kWindows);
    // Before a window the reader looks for "SPR" and for the blocks of the window before it
    // that could still follow the ones it had.
    const save_format::Tag blocks[] = {kWindowFrame, kClickIcon, kPageIcon, kButtons};
    // Before the first window no earlier blocks can follow, so the starting value leaves SPR as
    // the one tag to check.
    size_t firstOpenBlock = std::size(blocks);
    for (size_t i = 0; i < windows.size(); ++i) {
        const SavedWindow& win = windows[i];
        w.Record(Numbered("window", i));
        const uint32_t core = Pack(win.core);
        // The last round, with b equal to the number of blocks, stands for SPR. A core that
        // matches is noted but stored unchanged, since its four bytes are colour and flag values
        // with no neutral replacement.
        for (size_t b = firstOpenBlock; b <= std::size(blocks); ++b) {
            const save_format::Tag& t = b < std::size(blocks) ? blocks[b] : kSprites;
            if (core == t.word) w.Note("core", std::string("reads as the ") + t.name + " tag");
        }
        // The reader looks for the blocks after the last one this window has.
        firstOpenBlock = win.pageIcon ? 3 : win.clickIcon ? 2 : win.frame ? 1 : 0;
        // Eighteen words in the order ReadWindows takes them: the core, nine numbers, the box
        // colour and seven more numbers.
        w.Packed(win.core);
        for (int32_t v : {win.x, win.y, win.width, win.height, win.mix, win.boxX, win.boxY,
                          win.boxWidth, win.boxHeight})
            w.Word(v);
        w.Packed(win.boxColour);
        for (int32_t v : {win.boxOpacity, win.originX, win.originY, win.lineGap, win.charGap,
                          win.lines, win.charsPerLine})
            w.Word(v);
        // The blocks must come in the order FRM, FP, PP, BTN. The reader tests for each once in
        // that order, and would take a block out of turn for the next window.
        if (const auto& f = win.frame) {
            w.Tag(kWindowFrame);
            w.Fixed(f->picture, kNameField, "FRM picture");
            w.Word(f->x);
            w.Word(f->y);
        }
        if (const auto& c = win.clickIcon) {
            PutIcon(w, kClickIcon, *c);
            w.Word(c->follow);
        }
        if (const auto& p = win.pageIcon) PutIcon(w, kPageIcon, *p);
        // Compares i + 1 with the size rather than i with size - 1, and drops the buttons of all
        // windows but the last.
        if (win.buttons && i + 1 < windows.size())
            w.Note("buttons",
                   "not stored: window buttons run up to the SPR tag, so only the last window's "
                   "read back");
        else if (win.buttons)
            PutWindowButtons(w, i, *win.buttons);
    }
}

void PutSprites(Writer& w, const std::vector<SavedSprite>& sprites) {
    w.Tag(kSprites);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SavedSprite& s = sprites[i];
        w.Record(Numbered("sprite", i));
        // The name leads the record, so a sprite picture called "BUF" would end the run of
        // sprites; it is stored empty.
        w.LeadingName(s.picture, kNameField, kScreenEffects);
        for (int32_t v :
             {s.x, s.y, s.framesMinus1, s.frame, s.spriteClass, s.blendMode, s.anchor, s.sequence})
            w.Word(v);
    }
}

// A single record of 14 words: eight numbers, a 16-byte name and two more numbers. It has a fixed
// size, so no closing tag has to be watched for.
void PutScreenEffects(Writer& w, const SavedScreenEffects& e) {
    w.Tag(kScreenEffects);
    w.Record("screen effects");
    // The cast on the fill colour gives the list one element type, which a braced list in a for
    // loop needs; the bits stay the same.
    for (int32_t v :
         {e.waveState, e.waveForm, static_cast<int32_t>(e.fillColour), e.readTextColouring,
          e.clickedButton, e.weatherState, e.weatherKind, e.filterState})
        w.Word(v);
    w.Fixed(e.filterPicture, kNameField, "filter picture");
    w.Word(e.filterStepX);
    w.Word(e.filterStepY);
}

void PutButtons(Writer& w, const std::vector<SavedButton>& buttons) {
    // The same tag opens a window's button block. The two are told apart by position: this one
    // comes right after the screen effects, and its records have another layout.
    w.Tag(kButtons);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const SavedButton& b = buttons[i];
        w.Record(Numbered("button", i));
        w.LeadingName(b.picture, kNameField, kAnimations);
        w.Word(b.x);
        w.Word(b.y);
        w.Text(b.label, "label");
        w.Word(b.labelX);
        w.Word(b.labelY);
    }
}

// The ANM tag ends the buttons, and the GG tag follows it at once. Gauges are ended by the end of
// the file, so nothing may be written after them.
void PutGauges(Writer& w, const std::vector<SavedGauge>& gauges) {
    w.Tag(kAnimations);
    w.Tag(kGauges);
    for (const SavedGauge& g : gauges) {
        w.Packed(g.colour);
        for (int32_t v :
             {g.x, g.y, g.width, g.height, g.mix, g.shown, g.direction, g.maximum, g.value})
            w.Word(v);
    }
}

// Lets SameValues treat a missing list and an empty list as equal. The empty list is static so
// that the returned reference stays valid.
const NamedValueList& ElementsOf(const NamedValue& v) {
    static const NamedValueList kNone;
    return v.list ? *v.list : kNone;
}

// Order matters: the same values in another order are not equal. Containers are compared by
// calling this function again on their elements.
bool SameValues(const NamedValueList& a, const NamedValueList& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->name != j->name || i->tag != j->tag) return false;
        // Comparing float bits makes a NaN equal to itself, and 0.0 different from -0.0. Values of
        // any other tag count as equal once name and tag agree.
        const bool same = i->tag == kTagInt ? i->i == j->i
                          : i->tag == kTagFloat
                              ? std::bit_cast<uint32_t>(i->f) == std::bit_cast<uint32_t>(j->f)
                          : i->tag == kTagString ? i->s == j->s
                          : i->tag == kTagList   ? SameValues(ElementsOf(*i), ElementsOf(*j))
                                                 : true;
        if (!same) return false;
    }
    return true;
}

}  // namespace

// The calls must keep this order, which DecodeSaveFile follows. Each list is ended by the tag the
// next step writes, so even an empty section writes its tag.
EncodedSaveFile EncodeSaveFile(const SaveFile& save) {
    EncodedSaveFile out;
    Writer w(out.bytes, out.notes);
    PutHeader(w, save.header);
    PutTextsChannelsState(w, save);
    PutFrames(w, save.frames);
    w.Tag(kVariables);
    PutValues(w, save.variables, "variable", kConstants);
    w.Tag(kConstants);
    PutValues(w, save.constants, "constant", kChoices);
    PutChoices(w, save.choices);
    PutWindows(w, save.windows);
    PutSprites(w, save.sprites);
    PutScreenEffects(w, save.effects);
    PutButtons(w, save.buttons);
    PutGauges(w, save.gauges);
    return out;
}

bool operator==(const SaveFile& a, const SaveFile& b) {
    return a.header == b.header && a.texts == b.texts && a.channels == b.channels &&
           a.state == b.state && a.frames == b.frames && SameValues(a.variables, b.variables) &&
           SameValues(a.constants, b.constants) && a.choices == b.choices &&
           a.windows == b.windows && a.sprites == b.sprites && a.effects == b.effects &&
           a.buttons == b.buttons && a.gauges == b.gauges;
}

const char* SaveSectionName(SaveSection section) {
    switch (section) {
        case SaveSection::Header:
            return "header";
        case SaveSection::Texts:
            return "texts";
        case SaveSection::Channels:
            return "channels";
        case SaveSection::RunState:
            return "run state";
        case SaveSection::Frames:
            return "frames";
        case SaveSection::Variables:
            return "variables";
        case SaveSection::Constants:
            return "constants";
        case SaveSection::Choices:
            return "choices";
        case SaveSection::Windows:
            return "windows";
        case SaveSection::Sprites:
            return "sprites";
        case SaveSection::ScreenEffects:
            return "screen effects";
        case SaveSection::Buttons:
            return "buttons";
        case SaveSection::Gauges:
            return "gauges";
    }
    // Reached when the value is none of the enumerators, as after a cast from a number.
    return "?";
}

// An empty record is left out, as when a section's opening tag is missing: "byte 300, sprites: "
// and then the reason.
std::string SaveReadError::Describe() const {
    std::string s = "byte " + std::to_string(offset) + ", " + SaveSectionName(section);
    if (!record.empty()) s += ", " + record;
    return s + ": " + reason;
}

}  // namespace qor
