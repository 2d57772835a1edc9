// Reading and writing the global variable and read-mark files.
#include "persistence/global_files.h"

#include <cstring>

#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

constexpr uint32_t kEndTag = 'R' | ('F' << 8);
// Large enough for any list a game builds, small enough that a hostile file cannot exhaust memory.
constexpr size_t kMaxFileBytes = 64u << 20;

void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Zero bytes up to the given number of words from `start`.
void PadTo(std::vector<uint8_t>& out, size_t start, size_t words) { out.resize(start + words * 4, 0); }

void PutText(std::vector<uint8_t>& out, const std::string& s) {
    const size_t start = out.size();
    out.insert(out.end(), s.begin(), s.end());
    PadTo(out, start, (s.size() + 4) / 4);
}

struct Reader {
    std::span<const uint8_t> b;
    size_t pos = 0;
    bool Word(uint32_t& w) {
        if (pos + 4 > b.size()) return false;
        w = b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | static_cast<uint32_t>(b[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    bool Peek(uint32_t& w) {
        const size_t p = pos;
        const bool ok = Word(w);
        pos = p;
        return ok;
    }
    // A zero-terminated text (the terminator transformed by `shift`), padded by `pad(n)` words.
    bool Text(std::string& s, uint8_t shift, size_t padWords(size_t)) {
        const uint8_t terminator = static_cast<uint8_t>(0 - shift);
        size_t n = 0;
        while (pos + n < b.size() && b[pos + n] != terminator) ++n;
        if (pos + n >= b.size()) return false;
        s.resize(n);
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(b[pos + i] + shift);
        const size_t next = pos + padWords(n) * 4;
        if (next > b.size()) return false;
        pos = next;
        return true;
    }
};

size_t NameWords(size_t n) { return (n + 5) / 4; }
size_t TextWords(size_t n) { return (n + 4) / 4; }

bool WriteList(platform::Platform& platform, const std::string& path, const std::vector<uint8_t>& bytes,
               const char* failureUtf8) {
    if (platform::WriteFileAtomic(path, bytes)) return true;
    ShowMessage(platform, Sjis("確認"), Sjis(failureUtf8));
    return false;
}

// The file's bytes, or nullopt when it was missing (it is then created with `initial`) or could
// not be read (reported).
std::optional<std::vector<uint8_t>> ReadOrCreate(platform::Platform& platform, const std::string& path,
                                                 const std::vector<uint8_t>& initial,
                                                 const char* failureUtf8, bool& ok) {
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
    for (const NamedValue& v : globals) {
        if (v.tag != kTagInt && v.tag != kTagString && v.tag != kTagFloat) continue;
        const size_t start = out.size();
        for (char c : v.name) out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) - kGlobalNameScramble));
        out.push_back(static_cast<uint8_t>(0 - kGlobalNameScramble));
        PadTo(out, start, NameWords(v.name.size()));
        PutWord(out, static_cast<uint8_t>(v.tag));
        if (v.tag == kTagString) {
            PutText(out, v.s);
        } else if (v.tag == kTagInt) {
            PutWord(out, static_cast<uint32_t>(v.i));
        } else {
            uint32_t w;
            std::memcpy(&w, &v.f, 4);
            PutWord(out, w);
        }
    }
    PutWord(out, kEndTag);
    return out;
}

NamedValueList DecodeGlobals(std::span<const uint8_t> bytes) {
    NamedValueList list;
    Reader r{bytes};
    uint32_t w;
    while (r.Peek(w) && w != kEndTag) {
        std::string name, text;
        uint32_t type, value;
        if (!r.Text(name, kGlobalNameScramble, NameWords) || !r.Word(type)) break;
        const uint8_t tag = type & 0xFF;
        if (tag == kTagString) {
            if (!r.Text(text, 0, TextWords)) break;
            list.AppendString(name, text);
        } else if (tag == kTagInt || tag == kTagFloat) {
            if (!r.Word(value)) break;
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
    for (const NamedValue& m : marks) {
        if (m.tag != kTagInt) continue;
        PutText(out, m.name);
        PutWord(out, kTagInt);
        PutWord(out, static_cast<uint32_t>(m.i));
    }
    PutWord(out, 0);
    return out;
}

NamedValueList DecodeReadMarks(std::span<const uint8_t> bytes) {
    NamedValueList list;
    Reader r{bytes};
    uint32_t w;
    while (r.Peek(w) && w != 0) {
        std::string key;
        uint32_t type, value;
        if (!r.Text(key, 0, TextWords) || !r.Word(type) || !r.Word(value)) break;
        list.AppendInt(key, static_cast<int32_t>(value));
    }
    return list;
}

std::string GlobalsPath(const std::string& gameDir) { return platform::GamePath(gameDir, "save/global.dat"); }
std::string ReadMarksPath(const std::string& gameDir) { return platform::GamePath(gameDir, "save/readal.dat"); }

bool SaveGlobals(platform::Platform& platform, const std::string& gameDir, const NamedValueList& globals) {
    return WriteList(platform, GlobalsPath(gameDir), EncodeGlobals(globals),
                     "グローバル変数のセーブに失敗しました。");
}

bool LoadGlobals(platform::Platform& platform, const std::string& gameDir, NamedValueList& globals) {
    bool ok;
    auto bytes = ReadOrCreate(platform, GlobalsPath(gameDir), EncodeGlobals(NamedValueList{}),
                              "グローバル変数のロードに失敗しました。", ok);
    if (bytes) globals = DecodeGlobals(*bytes);
    return ok;
}

bool SaveReadMarks(platform::Platform& platform, const std::string& gameDir, const NamedValueList& marks) {
    return WriteList(platform, ReadMarksPath(gameDir), EncodeReadMarks(marks), "既読情報のセーブに失敗しました。");
}

bool LoadReadMarks(platform::Platform& platform, const std::string& gameDir, NamedValueList& marks) {
    bool ok;
    auto bytes = ReadOrCreate(platform, ReadMarksPath(gameDir), {}, "既読情報のロードに失敗しました。", ok);
    if (bytes) marks = DecodeReadMarks(*bytes);
    return ok;
}

}  // namespace qor
