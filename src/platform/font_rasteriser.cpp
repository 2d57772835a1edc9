// The glyph rasteriser on FreeType, with faces found through fontconfig.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/ascii.h"
#include "platform/glyph_rasteriser.h"
#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// The faces the games name most, mapped to the free faces of the same design. The fixed-pitch
// gothic, the default face, is whichever Japanese fixed-pitch face fontconfig prefers here.
struct KnownFace {
    // Compared, ignoring ASCII case, with the requested name after its conversion to UTF-8.
    const char* name;
    // The family handed to fontconfig; it may be a generic alias such as "monospace".
    const char* family;
};
constexpr KnownFace kKnownFaces[] = {
    {"ＭＳ ゴシック", "monospace"},    {"MS Gothic", "monospace"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"MS UI Gothic", "IPAPGothic"},    {"ＭＳ 明朝", "IPAMincho"},
    {"MS Mincho", "IPAMincho"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS PMincho", "IPAPMincho"},
};
constexpr const char* kFallbackFamily = "monospace";

// Decodes the first code point of a UTF-8 text; 0 when there is none.
char32_t FirstCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c < 0x80) return c;
    // The lead byte tells how many continuation bytes follow: one from 0xC0, two from 0xE0, three
    // from 0xF0. A text cut short of them gives 0.
    int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    if (s.size() < size_t(n) + 1) return 0;
    // The mask keeps the lead byte's payload bits. For E3 81 82, n is 2 and the mask 0x0F leaves
    // 3; adding six bits at a time gives 0xC1 and then 0x3042.
    char32_t cp = c & (0x3F >> n);
    for (int i = 1; i <= n; ++i) cp = (cp << 6) | (b(i) & 0x3F);
    return cp;
}

struct Face {
    FT_Face ft = nullptr;
    std::string family;
    // Set when bold was asked for but the matched font is not bold; Load then thickens each
    // outline.
    bool synthBold = false;
    // The initial -1 equals no valid cell height, so the first Load sets the size.
    int height = -1;  // the cell height the face is sized for
};

struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;
};

// ResolveFace turns a name into an index in m_faces, and Measure and Draw pass that index to Load,
// which leaves the glyph in the face's single slot. The next Load on the same face overwrites that
// slot and may resize the face, and no method takes a lock, so calls must not overlap.
class FreeTypeRasteriser final : public IGlyphRasteriser {
  public:
    // Failure is not reported here: without the library or the configuration ResolveFace gives -1,
    // for which Measure returns nothing and Draw leaves the target alone.
    FreeTypeRasteriser() {
        if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
        m_config = FcInitLoadConfigAndFonts();
    }
    ~FreeTypeRasteriser() override {
        // Faces are released before the library, which would otherwise free them itself and leave
        // these pointers dangling.
        for (Face& f : m_faces) FT_Done_Face(f.ft);
        if (m_library) FT_Done_FreeType(m_library);
        if (m_config) FcConfigDestroy(m_config);
    }

    FaceId ResolveFace(std::string_view faceSjis, int weight) override {
        const bool wantBold = weight >= 600;
        // Weight matters only as bold or not, so 400 and 500 share one entry. A failed lookup is
        // remembered as -1 and not tried again.
        auto key = std::make_pair(std::string(faceSjis), wantBold);
        if (auto it = m_resolved.find(key); it != m_resolved.end()) return it->second;

        std::string name = SjisToUtf8(faceSjis);
        for (const KnownFace& k : kKnownFaces)
            if (AsciiEqualNoCase(name, k.name)) name = k.family;
        if (name.empty()) name = kFallbackFamily;

        // Each later try runs only when the one before found no font with kana: first the
        // requested family, then the fallback, then any family at all.
        std::optional<Match> m = MatchWithKana(name, wantBold);
        if (!m) m = MatchWithKana(kFallbackFamily, wantBold);
        if (!m) m = MatchWithKana("", wantBold);
        // A font that is already bold is not thickened a second time.
        FaceId id = m ? OpenFace(*m, wantBold && !m->bold) : -1;
        m_resolved.emplace(std::move(key), id);
        return id;
    }

    std::optional<AbcWidths> Measure(FaceId id, std::string_view sjisChar,
                                     int cellHeight) override {
        FT_GlyphSlot slot = Load(id, sjisChar, cellHeight);
        if (!slot) return std::nullopt;
        const FT_Glyph_Metrics& gm = slot->metrics;
        // FreeType measures in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel,
        // so 100 (about 1.56) becomes 2.
        auto round = [](FT_Pos v) { return int((v + 32) >> 6); };
        AbcWidths w;
        w.a = round(gm.horiBearingX);
        // The glyph's edges are rounded, not its width, so that a + b + c equals the rounded
        // advance. Bearing 40, width 600 and advance 704 give a = 1, b = 10 - 1 = 9 and c = 11 - 1
        // - 9 = 1.
        w.b = round(gm.horiBearingX + gm.width) - w.a;
        w.c = round(gm.horiAdvance) - w.a - w.b;
        return w;
    }

    void Draw(FaceId id, std::string_view sjisChar, int cellHeight, int x, int y, uint8_t level,
              GreyView target) override {
        FT_GlyphSlot slot = Load(id, sjisChar, cellHeight);
        if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
        Face& face = m_faces[id];
        // The baseline sits at the ascent below the cell's top; its fraction moves the outline so
        // that small cells keep their proportions.
        FT_Pos baseline = FT_MulFix(face.ft->ascender, face.ft->size->metrics.y_scale);
        // Only the fraction is applied to the outline; the whole pixels go into `top` below. A
        // baseline of 845 is 13 pixels and 13/64: the outline moves down by 13/64, since
        // FreeType's y axis points up.
        FT_Outline_Translate(&slot->outline, 0, -(baseline & 63));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
        const int left = x + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline to the bitmap's first row, so it is
        // subtracted: y 10, baseline 13 and bitmap_top 12 give row 11.
        const int top = y + int(baseline >> 6) - slot->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int ty = top + int(r);
            // Rows and columns outside the target are skipped one by one, so a glyph may hang over
            // any edge.
            if (ty < 0 || ty >= target.height) continue;
            const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
            uint8_t* dst = target.pixels + ptrdiff_t(ty) * target.pitch;
            for (unsigned c = 0; c < bm.width; ++c) {
                const int tx = left + int(c);
                const unsigned cov = src[c];
                if (cov == 0 || tx < 0 || tx >= target.width) continue;
                // Moves the old value toward `level` by the coverage; 127 makes the division round
                // to nearest. Old 100, level 200 and coverage 64 give 32027 / 255 = 125, and full
                // coverage gives `level` exactly.
                dst[tx] = uint8_t((dst[tx] * (255 - cov) + level * cov + 127) / 255);
            }
        }
    }

    std::string FamilyName(FaceId id) const override {
        if (id < 0 || size_t(id) >= m_faces.size()) return {};
        return m_faces[id].family + (m_faces[id].synthBold ? " (synthetic bold)" : "");
    }

  private:
    std::optional<Match> MatchWithKana(const std::string& family, bool bold) {
        if (!m_config) return std::nullopt;
        FcPattern* pat = FcPatternCreate();
        if (!family.empty())
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Language, scalability and weight only steer the order of the sort and exclude no font,
        // which is why the kana are checked for each candidate below.
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        if (bold) FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
        FcConfigSubstitute(m_config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcFontSet* set = FcFontSort(m_config, pat, FcFalse, nullptr, &result);
        FcPatternDestroy(pat);
        if (!set) return std::nullopt;
        std::optional<Match> found;
        for (int i = 0; i < set->nfont && !found; ++i) {
            FcPattern* p = set->fonts[i];
            FcCharSet* cs = nullptr;
            FcChar8* file = nullptr;
            // One hiragana (0x3042) and one katakana (0x30A2) stand for the two sets; a font
            // without either is passed over even when its name fits best.
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch ||
                !FcCharSetHasChar(cs, 0x3042) || !FcCharSetHasChar(cs, 0x30A2))
                continue;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
            Match m;
            // Copied at once, because the strings belong to the font patterns released with the
            // set.
            m.file = reinterpret_cast<const char*>(file);
            // Picks the face inside a collection file; it stays 0 when the pattern names none.
            FcPatternGetInteger(p, FC_INDEX, 0, &m.index);
            FcChar8* fam = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, 0, &fam) == FcResultMatch)
                m.family = reinterpret_cast<const char*>(fam);
            // A sorted set puts the best family first; only take a font of another family when
            // the asked one does not exist or lacks kana.
            int w = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &w);
            m.bold = w >= FC_WEIGHT_DEMIBOLD;
            found = m;
        }
        FcFontSetDestroy(set);
        return found;
    }

    FaceId OpenFace(const Match& m, bool synthBold) {
        // Several requested names can lead to one font, so an open face is reused. The synthetic
        // bold flag is part of the comparison because the plain and the thickened use need
        // separate entries.
        for (size_t i = 0; i < m_faces.size(); ++i)
            if (m_faces[i].family == m.family && m_faces[i].synthBold == synthBold &&
                m_paths[i] == m.file)
                return FaceId(i);
        if (!m_library) return -1;
        FT_Face ft = nullptr;
        if (FT_New_Face(m_library, m.file.c_str(), m.index, &ft) != 0) return -1;
        m_faces.push_back(Face{ft, m.family, synthBold});
        m_paths.push_back(m.file);
        return FaceId(m_faces.size() - 1);
    }

    char32_t CodePoint(std::string_view sjisChar) {
        uint32_t key = 0;
        for (char c : sjisChar.substr(0, 2)) key = key << 8 | static_cast<unsigned char>(c);
        // The length goes into the top byte, so the single byte 41 (0x01000041) stays apart from
        // the pair 00 41 (0x02000041). Bytes 82 A0 give 0x020082A0.
        key |= uint32_t(std::min<size_t>(sjisChar.size(), 2)) << 24;
        auto it = m_codePoints.find(key);
        if (it != m_codePoints.end()) return it->second;
        char32_t cp = FirstCodePoint(SjisToUtf8(sjisChar.substr(0, 2)));
        m_codePoints.emplace(key, cp);
        return cp;
    }

    // Loads the outline of a character sized to the cell, emboldened where the face asks for it.
    FT_GlyphSlot Load(FaceId id, std::string_view sjisChar, int cellHeight) {
        if (id < 0 || size_t(id) >= m_faces.size() || cellHeight <= 0 || sjisChar.empty())
            return nullptr;
        Face& face = m_faces[id];
        // The size is kept by the FreeType face, so it is requested again only when the cell
        // height changes.
        if (face.height != cellHeight) {
            // The cell is the face's ascent plus descent, as the engine measures rows.
            FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(cellHeight) * 64, 0, 0};
            if (FT_Request_Size(face.ft, &req) != 0) return nullptr;
            face.height = cellHeight;
        }
        const char32_t cp = CodePoint(sjisChar);
        const FT_UInt index = cp ? FT_Get_Char_Index(face.ft, cp) : 0;
        // Index 0 is the font's missing-glyph shape; returning null leaves such a character
        // unmeasured and undrawn instead of showing a box.
        if (index == 0) return nullptr;
        // Embedded bitmaps are refused because the shift in Draw and the thickening need an
        // outline; without hinting the outline is not snapped to the pixel grid.
        if (FT_Load_Glyph(face.ft, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            return nullptr;
        // Works on the glyph just loaded, so the thickening never adds up over calls. It changes
        // the metrics too, which keeps Measure in step with what Draw paints.
        if (face.synthBold) FT_GlyphSlot_Embolden(face.ft->glyph);
        return face.ft->glyph;
    }

    FT_Library m_library = nullptr;
    FcConfig* m_config = nullptr;
    std::vector<Face> m_faces;
    // Runs parallel to m_faces, one file path per face at the same index. Entries stay until
    // destruction, since a FaceId is an index into both.
    std::vector<std::string> m_paths;
    std::map<std::pair<std::string, bool>, FaceId> m_resolved;
    // Conversions by packed Shift-JIS bytes; a character that gives no code point is kept as 0.
    std::unordered_map<uint32_t, char32_t> m_codePoints;
};

}  // namespace

std::unique_ptr<IGlyphRasteriser> CreateFontRasteriser() {
    return std::make_unique<FreeTypeRasteriser>();
}

}  // namespace qor::platform
