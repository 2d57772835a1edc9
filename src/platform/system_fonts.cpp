// fontconfig lookup of font files.
#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/text_codec.h"

namespace qor::platform {

// Asks fontconfig about installed fonts, either for the single best match to a pattern or for a
// filtered list. Each call loads its own configuration and destroys it before returning, so calls
// share no state here. Strings that fontconfig hands out belong to its patterns, so both functions
// copy them before the patterns are destroyed.
std::optional<std::string> FindFontFile(const std::string& patternUtf8) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<std::string> result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternUtf8.c_str()));
    if (pattern) {
        // Steers the match towards Japanese fonts, but is only a preference: fontconfig returns
        // the nearest font even when it lacks the language, hence the check on the match below.
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult res;
        if (FcPattern* match = FcFontMatch(config, pattern, &res)) {
            FcChar8* file = nullptr;
            FcLangSet* langs = nullptr;
            const bool japanese =
                FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                result = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return result;
}

std::vector<std::string> JapaneseFixedPitchFaces() {
    std::vector<std::string> names;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // The listed patterns carry just these fields, so a property read in the loop has to be named
    // here.
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, nullptr);
    if (FcFontSet* set = FcFontList(config, pattern, fields)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            // A font that states no spacing leaves this value untouched and is skipped as
            // proportional.
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            if (spacing != FC_MONO && spacing != FC_DUAL) continue;
            // The family named in Japanese where there is one, else the first.
            FcChar8* family = nullptr;
            FcPatternGetString(font, FC_FAMILY, 0, &family);
            FcChar8* name = nullptr;
            FcChar8* lang = nullptr;
            // Family names and their languages share an index: with languages "en", "ja", the name
            // at index 1 replaces the first one taken above.
            for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
                if (FcPatternGetString(font, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                    std::string_view(reinterpret_cast<const char*>(lang)) == "ja")
                    family = name;
            if (!family) continue;
            // A family whose name has no Shift-JIS form is left out of the list.
            if (auto sjis = Utf8ToSjis(reinterpret_cast<const char*>(family)))
                names.push_back(*sjis);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // Several styles of one family give the same name, and unique drops only neighbouring
    // duplicates, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace qor::platform
