// Reading and writing the global variable and read-mark files.
#include "persistence/global_files.h"

#include <cstring>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Converts the global variables and the read marks between value lists and files of 4-byte words,
// each entry being a padded name, a type word and a value. The encoders and decoders work on
// memory alone; the save and load functions add the path, the file access and the message shown on
// failure. Both directions share the same padding rules, so a change to one must be made to the
// other. A load replaces the caller's list only when bytes were read, and a missing file counts as
// success.
constexpr uint32_t kEndTag = 'R' | ('F' << 8);
// A name's terminating zero, scrambled like its bytes.
constexpr uint8_t kNameTerminator = static_cast<uint8_t>(0 - kGlobalNameScramble);
// Large enough for any list a game builds, small enough that a hostile file cannot exhaust memory.
constexpr size_t kMaxFileBytes = 64u << 20;

// A text is stored with its terminator and padded with zeros to whole words: `NameWords(n)` words
// for a name of n bytes, `TextWords(n)` for any other text.
size_t NameWords(size_t n) {
    // Always leaves at least two bytes after the name: 2 bytes take one word, but 3 take two.
    return (n + 5) / 4;
}
size_t TextWords(size_t n) {
    // Leaves room for the terminator alone: 3 bytes take one word, 4 take two.
    return (n + 4) / 4;
}

void PutText(ByteWriter& w, std::string_view s, uint8_t terminator, size_t words(size_t)) {
    const size_t start = w.Size();
    w.Text(s);
    w.U8(terminator);
    // Padding is counted from the start of this text, not from the start of the file.
    w.PadTo(start + words(s.size()) * 4);
}

std::string ReadText(ByteReader& r, uint8_t terminator, size_t words(size_t)) {
    const size_t start = r.Position();
    std::string s = r.CString(terminator);
    // The padding is not read but skipped by length: a 5-byte text takes (5 + 4) / 4 = 2 words, so
    // reading goes on at start + 8.
    r.Seek(start + words(s.size()) * 4);
    return s;
}

bool WriteList(platform::Platform& platform, const std::string& path,
               const std::vector<uint8_t>& bytes, const char* failureUtf8) {
    if (platform::WriteFileAtomic(path, bytes)) return true;
    ShowMessage(platform, Sjis("確認"), Sjis(failureUtf8));
    return false;
}

// The file's bytes, or nullopt when it was missing (it is then created with `initial`) or could
// not be read (reported).
std::optional<std::vector<uint8_t>> ReadOrCreate(platform::Platform& platform,
                                                 const std::string& path,
                                                 const std::vector<uint8_t>& initial,
                                                 const char* failureUtf8, bool& ok) {
    // Stays true for a missing file, so the caller has to look at the result as well to know
    // whether there is anything to decode.
    ok = true;
    if (!platform::FileExists(path)) {
        platform::WriteFileAtomic(path, initial);
        return std::nullopt;
    }
    auto bytes = platform::ReadWholeFile(path, kMaxFileBytes);
    if (!bytes) {
        ShowMessage(platform, Sjis("エラー"), Sjis(failureUtf8));
        ok = false;
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeGlobals(const NamedValueList& globals) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const NamedValue& v : globals) {
        // Entries of other types are left out, since DecodeGlobals stops at a type it does not
        // know and would lose all that follows.
        if (v.tag != kTagInt && v.tag != kTagString && v.tag != kTagFloat) continue;
        std::string name = v.name;
        // Works on a copy, so the caller's list keeps its plain names. The terminator is shifted
        // by the same amount, so only a zero byte within a name could be mistaken for it.
        for (char& c : name) c = static_cast<char>(c - kGlobalNameScramble);
        PutText(w, name, kNameTerminator, NameWords);
        w.U32(static_cast<uint8_t>(v.tag));
        if (v.tag == kTagString) {
            PutText(w, v.s, 0, TextWords);
        } else if (v.tag == kTagInt) {
            w.I32(v.i);
        } else {
            uint32_t bits;
            // Copies the float's bits unchanged; a conversion would round the value.
            std::memcpy(&bits, &v.f, 4);
            w.U32(bits);
        }
    }
    w.U32(kEndTag);
    return out;
}

NamedValueList DecodeGlobals(std::span<const uint8_t> bytes) {
    NamedValueList list;
    ByteReader r(bytes);
    // Looks at the next word without moving on. Running out of bytes counts as the end tag, so a
    // file cut between entries still gives its entries.
    while (r.U32At(r.Position()).value_or(kEndTag) != kEndTag) {
        std::string name = ReadText(r, kNameTerminator, NameWords);
        // Must follow ReadText, which searches for the terminator in its scrambled form.
        for (char& c : name) c = static_cast<char>(c + kGlobalNameScramble);
        const uint8_t tag = r.U32() & 0xFF;
        // An entry cut short is dropped whole, while those before it are kept. The same test
        // precedes each addition to the list below.
        if (!r.Ok()) break;
        if (tag == kTagString) {
            const std::string text = ReadText(r, 0, TextWords);
            if (!r.Ok()) break;
            list.AppendString(name, text);
        } else if (tag == kTagInt || tag == kTagFloat) {
            const uint32_t value = r.U32();
            if (!r.Ok()) break;
            NamedValue& v = list.Append(name);
            if (tag == kTagInt) {
                v.SetInt(static_cast<int32_t>(value));
            } else {
                float f;
                std::memcpy(&f, &value, 4);
                v.SetFloat(f);
            }
        } else {
            break;  // the size of an unknown value is unknown: nothing after it can be trusted
        }
    }
    return list;
}

std::vector<uint8_t> EncodeReadMarks(const NamedValueList& marks) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const NamedValue& m : marks) {
        // Only integers are kept, and unlike the globals' names these are stored plain.
        if (m.tag != kTagInt) continue;
        PutText(w, m.name, 0, TextWords);
        w.U32(kTagInt);
        w.I32(m.i);
    }
    // A zero word ends the list, where the globals have their own tag.
    w.U32(0);
    return out;
}

NamedValueList DecodeReadMarks(std::span<const uint8_t> bytes) {
    NamedValueList list;
    ByteReader r(bytes);
    // The list ends at a zero word or at the end of the bytes. A mark's name must therefore not be
    // empty, as its padded word would read as the end.
    while (r.U32At(r.Position()).value_or(0) != 0) {
        const std::string key = ReadText(r, 0, TextWords);
        r.U32();  // the type, always an integer
        const int32_t value = r.I32();
        // Tested once after name, type and value, so a mark cut off at any of them is not added.
        if (!r.Ok()) break;
        list.AppendInt(key, value);
    }
    return list;
}

std::string GlobalsPath(const std::string& gameDir) {
    return platform::GamePath(gameDir, "save/global.dat");
}
std::string ReadMarksPath(const std::string& gameDir) {
    return platform::GamePath(gameDir, "save/readal.dat");
}

bool SaveGlobals(platform::Platform& platform, const std::string& gameDir,
                 const NamedValueList& globals) {
    return WriteList(platform, GlobalsPath(gameDir), EncodeGlobals(globals),
                     "グローバル変数のセーブに失敗しました。");
}

bool LoadGlobals(platform::Platform& platform, const std::string& gameDir,
                 NamedValueList& globals) {
    bool ok;
    // A new file gets the encoding of an empty list, which is the end tag alone.
    auto bytes = ReadOrCreate(platform, GlobalsPath(gameDir), EncodeGlobals(NamedValueList{}),
                              "グローバル変数のロードに失敗しました。", ok);
    if (bytes) globals = DecodeGlobals(*bytes);
    return ok;
}

bool SaveReadMarks(platform::Platform& platform, const std::string& gameDir,
                   const NamedValueList& marks) {
    return WriteList(platform, ReadMarksPath(gameDir), EncodeReadMarks(marks),
                     "既読情報のセーブに失敗しました。");
}

bool LoadReadMarks(platform::Platform& platform, const std::string& gameDir,
                   NamedValueList& marks) {
    bool ok;
    // A new file is created with no bytes at all, which DecodeReadMarks reads as an empty list.
    auto bytes =
        ReadOrCreate(platform, ReadMarksPath(gameDir), {}, "既読情報のロードに失敗しました。", ok);
    // If the file was missing or unreadable, the caller's marks stay as they were.
    if (bytes) marks = DecodeReadMarks(*bytes);
    return ok;
}

}  // namespace qor
