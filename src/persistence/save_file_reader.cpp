// Reading a saved-game file into its records: every read bounded by the file, the first place it
// stops being readable reported with its offset, section, record and reason.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "base/byte_reader.h"
#include "persistence/save_file.h"
#include "persistence/save_format.h"

namespace qor {

namespace {

using namespace save_format;

// The text takes ten characters and a zero, which fits the buffer.
std::string Hex(uint32_t w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", w);
    return buf;
}

// Takes the whole word, so that stray upper bytes are refused: 0x00000124 is no type although its
// low byte is '$'. The casts keep the tag characters from being sign-extended.
bool IsValueTag(uint32_t tag) {
    return tag == static_cast<uint8_t>(kTagFloat) || tag == static_cast<uint8_t>(kTagString) ||
           tag == static_cast<uint8_t>(kTagInt) || tag == static_cast<uint8_t>(kTagList);
}

// Reads in order and stops at the first failure: later reads give zero or empty and the error
// keeps the place and reason of the first one.
class Reader {
  public:
    // The bytes are viewed through a span, so they must outlive the reader.
    explicit Reader(std::span<const uint8_t> bytes) : m_r(bytes) {}

    // Tells of the reader's own error, which also covers wrong content. The byte reader's m_r.Ok()
    // tells of its own reads, and the methods below turn its first failure into an error with a
    // place and a reason.
    bool Ok() const { return !m_error; }
    const std::optional<SaveReadError>& Error() const { return m_error; }
    size_t Position() const { return m_r.Position(); }
    size_t Remaining() const { return m_r.Remaining(); }

    // Clears what the previous section left, so that an error here does not carry an old record
    // name, hint or closing tag.
    void Section(SaveSection section) {
        m_section = section;
        m_record.clear();
        m_hint.clear();
        m_closing.clear();
    }
    void Record(std::string record) { m_record = std::move(record); }
    // Added to every reason until the next section.
    void Hint(std::string hint) { m_hint = std::move(hint); }

    // The first call wins. Later reads may fail as a result of the first failure, and their
    // reports would hide the real place.
    void Fail(size_t offset, std::string_view field, std::string reason, bool noSave = false) {
        if (m_error) return;
        SaveReadError& e = m_error.emplace();
        e.noSavedGame = noSave;
        e.offset = offset;
        e.section = m_section;
        e.record = m_record;
        // Joins record and field as "window 2, FRM picture", or gives the field alone while no
        // record has been named, as in the header.
        if (!field.empty()) e.record += (e.record.empty() ? "" : ", ") + std::string(field);
        e.reason = m_hint.empty() ? std::move(reason) : reason + "; " + m_hint;
    }

    // The position is taken before reading so that the error points at the start of the word. Zero
    // is returned after any failure, even where the bytes could still be read.
    int32_t Word(std::string_view field) {
        const size_t at = m_r.Position();
        const int32_t v = m_r.I32();
        if (Ok() && !m_r.Ok()) FailEnd(at, field);
        return Ok() ? v : 0;
    }
    PackedBytes Packed(std::string_view field) {
        // Goes through Word so that a failure is recorded in the same way; the bytes are then all
        // zero or whatever Unpack makes of a zero word.
        return Unpack(static_cast<uint32_t>(Word(field)));
    }
    void Skip(size_t n, std::string_view field) {
        const size_t at = m_r.Position();
        m_r.Skip(n);
        if (Ok() && !m_r.Ok()) FailEnd(at, field);
    }
    // A fixed field of `size` bytes holding a name that ends at its first zero.
    std::string Fixed(size_t size, std::string_view field) {
        const size_t at = m_r.Position();
        const auto bytes = m_r.Bytes(size);
        if (!Ok()) return {};
        if (!m_r.Ok()) {
            FailEnd(at, field);
            return {};
        }
        const auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
        // A full field without a zero is an error rather than a name of maximum length: a 16-byte
        // field holds 15 bytes at most, as the encoder ensures.
        if (zero == bytes.end()) {
            Fail(at, field, "the " + std::to_string(size) + "-byte field has no terminating zero");
            return {};
        }
        return std::string(bytes.begin(), zero);
    }
    // A zero-terminated string padded to whole words.
    std::string Text(std::string_view field) {
        const size_t at = m_r.Position();
        std::string s = m_r.CString();
        if (!Ok()) return {};
        if (!m_r.Ok()) {
            Fail(at, field, "the string has no terminating zero before the end of the file");
            return {};
        }
        // Moves to the next record from the string's start: 5 bytes of text take 8 bytes in the
        // file. The padding is passed over without looking at its contents.
        m_r.Seek(at + (s.size() + 4) / 4 * 4);
        if (!m_r.Ok()) {
            Fail(at, field, "the string's padding runs past the end of the file");
            return {};
        }
        return s;
    }
    // Consumes the word even when it is wrong. That does no harm, because the error stops all
    // further reading of records.
    void ExpectTag(const save_format::Tag& tag) {
        const size_t at = m_r.Position();
        const uint32_t w = m_r.U32();
        if (!Ok()) return;
        if (!m_r.Ok())
            Fail(at, "", std::string("the file ends where the ") + tag.name + " tag belongs");
        else if (w != tag.word)
            Fail(at, "",
                 std::string("the ") + tag.name + " tag is missing: the word there is " + Hex(w));
    }
    // The next word is the tag (nothing is read).
    bool At(const save_format::Tag& tag) const {
        return Ok() && m_r.U32At(m_r.Position()) == tag.word;
    }
    // Whether another record of a run ended by `closing` follows; at the end of the file the run
    // fails.
    bool More(const save_format::Tag& closing) {
        // Remembered so that a read that hits the end of the file inside a record can name the tag
        // that was still to come.
        m_closing = closing.name;
        if (!Ok() || At(closing)) return false;
        if (m_r.Remaining() == 0) {
            Fail(m_r.Position(), "",
                 std::string("the file ends before the ") + closing.name + " tag");
            return false;
        }
        return true;
    }
    // The name and type word of the value record that starts here, when both are there.
    std::optional<std::pair<std::string, uint32_t>> PeekValueHead() const {
        if (!Ok()) return std::nullopt;
        // Works on a copy, so neither the position nor a failed read of the probe reaches the real
        // reader.
        ByteReader probe = m_r;
        const size_t at = probe.Position();
        std::string name = probe.CString();
        // The type word lies after the padded name, so the same rounding as in Text is needed to
        // find it.
        probe.Seek(at + (name.size() + 4) / 4 * 4);
        const uint32_t type = probe.U32();
        if (!probe.Ok()) return std::nullopt;
        return std::pair{std::move(name), type};
    }

  private:
    // Outside a run the reason is just "the file ends here"; inside one it goes on with the tag
    // More was last asked about.
    void FailEnd(size_t at, std::string_view field) {
        std::string reason = "the file ends here";
        if (!m_closing.empty()) reason += ", before the " + m_closing + " tag";
        Fail(at, field, reason);
    }

    ByteReader m_r;
    std::optional<SaveReadError> m_error;
    SaveSection m_section = SaveSection::Header;
    std::string m_record, m_hint, m_closing;
};

void ReadHeader(Reader& r, SavedHeader& out) {
    r.Section(SaveSection::Header);
    // Checked before the marker is read, so that an empty or tiny file is reported as holding no
    // saved game instead of as a damaged one.
    if (r.Remaining() < 4) {
        r.Fail(0, "marker", "the file is too short to hold a saved game", true);
        return;
    }
    const uint32_t marker = static_cast<uint32_t>(r.Word("marker"));
    // The rest of the header is read after this test passes. From here on a short file is damage,
    // and noSavedGame stays false.
    if (marker != kMarker) {
        r.Fail(0, "marker", "the marker is " + Hex(marker) + ", not 1: no saved game", true);
        return;
    }
    r.Skip(kHeaderPaddingBytes, "padding");
    // The fields go into a local and are moved out at the end, so a header cut halfway leaves the
    // caller's header as it was.
    SavedHeader h;
    h.memo = r.Fixed(kMemoField, "memo");
    h.comment = r.Fixed(kTextField, "comment");
    h.lastVoice = r.Fixed(kTextField, "last voice");
    h.scriptFile = r.Fixed(kNameField, "script file");
    h.section = r.Fixed(kTextField, "section");
    h.block = r.Fixed(kTextField, "block");
    h.line = r.Word("line");
    h.readOffset = r.Word("read offset");
    if (r.Ok()) out = std::move(h);
}

// Handles three sections in turn. Each is read into a local and stored when whole, and returning
// on failure keeps the error's section at the one that broke.
void ReadTextsChannelsState(Reader& r, SaveFile& save) {
    r.Section(SaveSection::Texts);
    SavedTexts t;
    t.pageText = r.Text("page text");
    t.preparedText = r.Text("prepared text");
    if (!r.Ok()) return;
    save.texts = std::move(t);

    r.Section(SaveSection::Channels);
    SavedChannels c;
    c.bgmMode = r.Word("bgm mode");
    c.reserved = r.Word("reserved");
    c.bgmName = r.Fixed(kNameField, "bgm name");
    c.seMode = r.Word("se mode");
    c.seName = r.Fixed(kNameField, "se name");
    c.envMode = r.Word("env mode");
    c.envName = r.Fixed(kNameField, "env name");
    if (!r.Ok()) return;
    save.channels = std::move(c);

    r.Section(SaveSection::RunState);
    SavedRunState s;
    s.monoModePlusOne = r.Word("mono mode");
    s.currentWindow = r.Word("current window");
    s.playMode = r.Word("play mode");
    s.waitState = r.Word("wait state");
    s.stepFlag = r.Word("step flag");
    s.continueFlag = r.Word("continue flag");
    if (r.Ok()) save.state = s;
}

// Stops at VAR or at the first error. Each round reads a name of at least one word, so the loop
// moves on through any input.
void ReadFrames(Reader& r, std::vector<SavedFrame>& out) {
    r.Section(SaveSection::Frames);
    r.ExpectTag(kFrames);
    for (size_t i = 0; r.More(kVariables); ++i) {
        r.Record(Numbered("frame", i));
        SavedFrame f;
        f.name = r.Text("name");
        // The name decides what follows: "jsb" has a section and a line, "gsb" a file, section,
        // line and block. After any other name but "wh" the next word already belongs to the next
        // frame or is the closing tag.
        if (f.name == "jsb") {
            f.section = r.Text("section");
            f.line = r.Word("line");
        } else if (f.name == "gsb") {
            f.file = r.Text("file");
            f.section = r.Text("section");
            f.line = r.Word("line");
            f.block = r.Text("block");
        } else if (f.name == "wh") {
            f.line = r.Word("line");
        }
        // A frame cut in the middle is dropped, while those before it stay in the list.
        if (r.Ok()) out.push_back(std::move(f));
    }
}

// The type and value of a record whose name was read; false when the record is unreadable.
bool ReadValue(Reader& r, NamedValue& v) {
    // Kept so that an unknown type is reported at its own word and not after it.
    const size_t at = r.Position();
    const uint32_t type = static_cast<uint32_t>(r.Word("type"));
    if (!r.Ok()) return false;
    // Without a known type the length of the value is unknown, so the records after it could not
    // be found and reading has to stop. The check also comes before the narrowing to char, which
    // would lose the upper bytes.
    if (!IsValueTag(type)) {
        r.Fail(at, "type", "unknown value type " + Hex(type));
        return false;
    }
    v.tag = static_cast<char>(type);
    if (v.tag == kTagFloat)
        v.f = std::bit_cast<float>(r.Word("value"));
    else if (v.tag == kTagInt)
        v.i = r.Word("value");
    else if (v.tag == kTagString)
        v.s = r.Text("value");
    else
        v.list = std::make_unique<NamedValueList>();
    return r.Ok();
}

// The records after a container that carry one element name and a plain value.
void ReadElements(Reader& r, NamedValueList& elements, const std::string& container,
                  const save_format::Tag& closing) {
    // Empty until the first element is taken, whose name then fixes the kind for the rest.
    std::string kind;
    // After an error At is false and does not end this loop; PeekValueHead then gives nothing, and
    // the return below does.
    while (!r.At(closing)) {
        const auto head = r.PeekValueHead();
        // With a container followed by "que", "que" and "hp", the first two are taken as elements
        // and "hp" is left for ReadValues. A "stack" after a "que" is left as well, and so is a
        // nested container. Returning reports no error: an unreadable record is read again by
        // ReadValues, which does.
        if (!head || !IsElementName(head->first) || (!kind.empty() && head->first != kind) ||
            !IsValueTag(head->second) || head->second == static_cast<uint8_t>(kTagList))
            return;
        kind = head->first;
        r.Record(container + ", " + Numbered("element", elements.size()));
        NamedValue e;
        // The head was already peeked, so name and type are known to be readable; the value after
        // them may still be cut.
        e.name = r.Text("name");
        if (!ReadValue(r, e)) return;
        elements.Append(e.name).CopyValueFrom(e);
    }
}

// Reads variables and constants alike. The opening tag has to be read here, since the section
// before it stopped in front of it without consuming it.
void ReadValues(Reader& r, NamedValueList& out, SaveSection section, const char* what,
                const save_format::Tag& opening, const save_format::Tag& closing) {
    r.Section(section);
    r.ExpectTag(opening);
    for (size_t i = 0; r.More(closing); ++i) {
        r.Record(Numbered(what, i));
        NamedValue v;
        v.name = r.Text("name");
        if (!ReadValue(r, v)) return;
        // The value is stored before its elements are read, so an error among them leaves the
        // container in the list with the elements read so far.
        NamedValue& stored = out.Append(v.name);
        stored.CopyValueFrom(v);
        // Elements are ordinary records in the file, so they have to be taken here, before the
        // loop reads them as values of the outer list. They go into the stored value's own list,
        // which leaves the reference to it valid.
        if (stored.tag == kTagList) ReadElements(r, *stored.list, Numbered(what, i), closing);
    }
}

void ReadChoices(Reader& r, std::vector<SavedChoice>& out) {
    r.Section(SaveSection::Choices);
    r.ExpectTag(kChoices);
    const size_t at = r.Position();
    const int32_t count = r.Word("count");
    if (!r.Ok()) return;
    // A damaged count is refused before the loop. The negative test comes first, because the cast
    // would turn -1 into a huge number, and dividing the bytes left avoids a product that could
    // overflow.
    if (count < 0 || static_cast<size_t>(count) > r.Remaining() / kMinChoiceBytes) {
        r.Fail(at, "count",
               std::to_string(count) + " choices cannot fit in the " +
                   std::to_string(r.Remaining()) + " bytes left");
        return;
    }
    // Passing the test does not promise that all choices are there, as texts may be longer than
    // the minimum. Those read whole before an error are kept.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        r.Record(Numbered("choice", i));
        SavedChoice c;
        c.x = r.Word("x");
        c.y = r.Word("y");
        c.width = r.Word("width");
        c.height = r.Word("height");
        c.text = r.Text("text");
        if (r.Ok()) out.push_back(std::move(c));
    }
}

void ReadWindowButtons(Reader& r, size_t window, std::vector<SavedWindowButton>& out) {
    // The hint stays until the next section begins, so it is added to whatever error the misread
    // windows lead to.
    r.Hint(
        "window buttons run up to the SPR tag, so buttons on a window before the last one read "
        "on into the windows after it");
    // There is no other end than SPR, so when this returns the windows are finished too: either
    // the tag is next or an error is set, and the loop in ReadWindows stops.
    for (size_t k = 0; r.More(kSprites); ++k) {
        r.Record(Numbered("window", window) + ", " + Numbered("button", k));
        SavedWindowButton b;
        b.picture = r.Fixed(kTextField, "picture");
        b.action = r.Fixed(kTextField, "action");
        b.x = r.Word("x");
        b.y = r.Word("y");
        b.labelPicture = r.Fixed(kTextField, "label picture");
        b.labelX = r.Word("label x");
        b.labelY = r.Word("label y");
        // Button k is kept when all its 28 words were read.
        if (r.Ok()) out.push_back(std::move(b));
    }
}

// The tag and the fields both icon blocks start with.
void ReadIcon(Reader& r, const save_format::Tag& tag, SavedPageIcon& icon) {
    r.ExpectTag(tag);
    // Puts the tag in front of the field names, so that an error tells "FP x" from "PP x".
    const std::string name = tag.name;
    icon.picture = r.Fixed(kNameField, name + " picture");
    icon.x = r.Word(name + " x");
    icon.y = r.Word(name + " y");
    icon.framesMinus1 = r.Word(name + " frames");
}

void ReadWindows(Reader& r, std::vector<SavedWindow>& out) {
    r.Section(SaveSection::Windows);
    r.ExpectTag(kWindows);
    // More compares the next word with SPR before it is taken as the window's core, which is how
    // the run ends.
    for (size_t i = 0; r.More(kSprites); ++i) {
        r.Record(Numbered("window", i));
        SavedWindow w;
        w.core = r.Packed("core");
        w.x = r.Word("x");
        w.y = r.Word("y");
        w.width = r.Word("width");
        w.height = r.Word("height");
        w.mix = r.Word("mix");
        w.boxX = r.Word("box x");
        w.boxY = r.Word("box y");
        w.boxWidth = r.Word("box width");
        w.boxHeight = r.Word("box height");
        w.boxColour = r.Packed("box colour");
        w.boxOpacity = r.Word("box opacity");
        w.originX = r.Word("origin x");
        w.originY = r.Word("origin y");
        w.lineGap = r.Word("line gap");
        w.charGap = r.Word("character gap");
        w.lines = r.Word("lines");
        w.charsPerLine = r.Word("characters per line");
        // A window cut within its 18 words is not added, and its blocks are not looked for.
        if (!r.Ok()) return;
        // A window counts once its words are read; each block joins it once read whole.
        SavedWindow& stored = out.emplace_back(std::move(w));
        // The blocks are optional and tested once each, in the order they are written. A word that
        // matches none of the tags left is taken as the next window's core or as SPR. `stored`
        // refers into the vector and holds until the next window is added.
        if (r.At(kWindowFrame)) {
            r.ExpectTag(kWindowFrame);
            SavedWindowFrame f;
            f.picture = r.Fixed(kNameField, "FRM picture");
            f.x = r.Word("FRM x");
            f.y = r.Word("FRM y");
            if (r.Ok()) stored.frame = std::move(f);
        }
        // A missing block leaves the optional empty, which is not the same as a block full of
        // zeros.
        if (r.At(kClickIcon)) {
            SavedClickIcon c;
            ReadIcon(r, kClickIcon, c);
            c.follow = r.Word("FP follow");
            if (r.Ok()) stored.clickIcon = std::move(c);
        }
        if (r.At(kPageIcon)) {
            SavedPageIcon p;
            ReadIcon(r, kPageIcon, p);
            if (r.Ok()) stored.pageIcon = std::move(p);
        }
        if (r.At(kButtons)) {
            r.ExpectTag(kButtons);
            // The list is created before anything is read into it, so a BTN tag with no buttons
            // gives an empty list rather than none, and buttons read before an error are kept.
            ReadWindowButtons(r, i, stored.buttons.emplace());
        }
    }
}

// Each sprite starts with its picture name, so the word More tests against BUF is the start of
// that name.
void ReadSprites(Reader& r, std::vector<SavedSprite>& out) {
    r.Section(SaveSection::Sprites);
    r.ExpectTag(kSprites);
    for (size_t i = 0; r.More(kScreenEffects); ++i) {
        r.Record(Numbered("sprite", i));
        SavedSprite s;
        s.picture = r.Fixed(kNameField, "picture");
        s.x = r.Word("x");
        s.y = r.Word("y");
        s.framesMinus1 = r.Word("frames");
        s.frame = r.Word("frame");
        s.spriteClass = r.Word("class");
        s.blendMode = r.Word("blend mode");
        s.anchor = r.Word("anchor");
        s.sequence = r.Word("sequence");
        if (r.Ok()) out.push_back(std::move(s));
    }
}

// One record with no run around it: it is stored whole or the caller's record stays at its
// defaults.
void ReadScreenEffects(Reader& r, SavedScreenEffects& out) {
    r.Section(SaveSection::ScreenEffects);
    r.ExpectTag(kScreenEffects);
    SavedScreenEffects e;
    e.waveState = r.Word("wave state");
    e.waveForm = r.Word("wave form");
    // The word is read as signed and converted back, which restores the same 32 bits.
    e.fillColour = static_cast<uint32_t>(r.Word("fill colour"));
    e.readTextColouring = r.Word("read-text colouring");
    e.clickedButton = r.Word("clicked button");
    e.weatherState = r.Word("weather state");
    e.weatherKind = r.Word("weather kind");
    e.filterState = r.Word("filter state");
    e.filterPicture = r.Fixed(kNameField, "filter picture");
    e.filterStepX = r.Word("filter step x");
    e.filterStepY = r.Word("filter step y");
    if (r.Ok()) out = std::move(e);
}

// Here the picture field has 16 bytes and the label is a string of any length, so these records
// vary in size, unlike a window's buttons.
void ReadButtons(Reader& r, std::vector<SavedButton>& out) {
    r.Section(SaveSection::Buttons);
    r.ExpectTag(kButtons);
    for (size_t i = 0; r.More(kAnimations); ++i) {
        r.Record(Numbered("button", i));
        SavedButton b;
        b.picture = r.Fixed(kNameField, "picture");
        b.x = r.Word("x");
        b.y = r.Word("y");
        b.label = r.Text("label");
        b.labelX = r.Word("label x");
        b.labelY = r.Word("label y");
        if (r.Ok()) out.push_back(std::move(b));
    }
}

void ReadGauges(Reader& r, std::vector<SavedGauge>& out) {
    r.Section(SaveSection::Gauges);
    // The ANM tag that ended the buttons is still unread, and GG must follow it directly.
    r.ExpectTag(kAnimations);
    r.ExpectTag(kGauges);
    // Gauges run to the end of the file: a cut one is damage, a cut between two cannot be told.
    while (r.Ok() && r.Remaining() > 0) {
        r.Record(Numbered("gauge", out.size()));
        // Checked before reading so that the message can tell how much is missing. With ten words
        // to a gauge, 100 bytes give two gauges and then an error for the 20 left over.
        if (r.Remaining() < kGaugeWords * 4) {
            r.Fail(r.Position(), "",
                   "the file ends inside the record: " + std::to_string(r.Remaining()) +
                       " bytes are left, a gauge takes " + std::to_string(kGaugeWords * 4));
            return;
        }
        SavedGauge g;
        g.colour = r.Packed("colour");
        g.x = r.Word("x");
        g.y = r.Word("y");
        g.width = r.Word("width");
        g.height = r.Word("height");
        g.mix = r.Word("mix");
        g.shown = r.Word("shown");
        g.direction = r.Word("direction");
        g.maximum = r.Word("maximum");
        g.value = r.Word("value");
        // Needs no Ok() test, since the bytes for the whole record were known to be there.
        out.push_back(g);
    }
}

}  // namespace

// Runs the sections in file order, each starting where the one before it stopped. No exception or
// early return is used: the records read so far are returned along with the error.
SaveReadResult DecodeSaveFile(std::span<const uint8_t> bytes) {
    SaveReadResult result;
    SaveFile& s = result.save;
    Reader r(bytes);
    ReadHeader(r, s.header);
    // The Ok() tests keep a later reader from calling Section after a failure and leave its part
    // of the result empty.
    if (r.Ok()) ReadTextsChannelsState(r, s);
    if (r.Ok()) ReadFrames(r, s.frames);
    if (r.Ok())
        ReadValues(r, s.variables, SaveSection::Variables, "variable", kVariables, kConstants);
    if (r.Ok())
        ReadValues(r, s.constants, SaveSection::Constants, "constant", kConstants, kChoices);
    if (r.Ok()) ReadChoices(r, s.choices);
    if (r.Ok()) ReadWindows(r, s.windows);
    if (r.Ok()) ReadSprites(r, s.sprites);
    if (r.Ok()) ReadScreenEffects(r, s.effects);
    if (r.Ok()) ReadButtons(r, s.buttons);
    if (r.Ok()) ReadGauges(r, s.gauges);
    // Copied out because the reader goes away here; it is empty when all sections were read.
    result.error = r.Error();
    return result;
}

}  // namespace qor
