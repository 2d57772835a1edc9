// iconv-based CP932 <-> UTF-8 conversion.
#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace qor::platform {

namespace {

// Runs text through iconv a buffer at a time and leaves rejected input to a callback: SjisToUtf8
// substitutes a mark, Utf8ToSjis gives up and Utf8ToSjisDropping skips the character. Each call
// opens and closes its own converter, so calls share no state. If iconv cannot open the
// conversion, these return the input unchanged, nullopt and an empty string respectively.
class Converter {
  public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

  private:
    iconv_t m_cd;
};

// Converts as much as possible; on an invalid sequence calls onBad, which returns the bytes to
// emit and how many input bytes to skip, or false to fail.
template <class OnBad>
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   OnBad onBad) {
    Converter conv(to, from);
    if (!conv.ok()) return std::nullopt;
    std::string out;
    char buf[1024];
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outp = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(conv.get(), &inp, &inLeft, &outp, &outLeft);
        // Comes before the error check because iconv may have converted good text ahead of the
        // bytes it stopped at.
        out.append(buf, outp - buf);
        if (r == static_cast<size_t>(-1)) {
            // Only the buffer was full; inp and inLeft have already moved on, so the next pass
            // continues from there.
            if (errno == E2BIG) continue;
            std::string replacement;
            size_t skip = 1;
            if (!onBad(inp, inLeft, replacement, skip)) return std::nullopt;
            out += replacement;
            // A character cut off at the end can ask for more than is left: lead byte 0xE3 alone
            // asks for 3 with 1 remaining. Unclamped, the unsigned inLeft would wrap.
            if (skip > inLeft) skip = inLeft;
            inp += skip;
            inLeft -= skip;
            iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
    auto r = Convert("UTF-8", "CP932", sjis,
                     [](const char* p, size_t left, std::string& rep, size_t& skip) {
                         rep = "\xEF\xBF\xBD";
                         // A rejected pair gives one mark, not two; a lead byte that ends the text
                         // is skipped alone.
                         skip = (left >= 2 && IsSjisLead(static_cast<unsigned char>(*p))) ? 2 : 1;
                         return true;
                     });
    return r ? *r : std::string(sjis);
}

std::optional<std::string> Utf8ToSjis(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8,
                   [](const char*, size_t, std::string&, size_t&) { return false; });
}

std::string Utf8ToSjisDropping(std::string_view utf8) {
    auto r = Convert("CP932", "UTF-8", utf8, [](const char* p, size_t, std::string&, size_t& skip) {
        // The whole character goes: its lead byte tells its length.
        const auto c = static_cast<unsigned char>(*p);
        skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return true;
    });
    return r ? *r : std::string();
}

}  // namespace qor::platform
