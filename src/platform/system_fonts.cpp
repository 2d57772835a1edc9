// fontconfig lookup of font files.
#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

namespace qor::platform {

std::optional<std::string> FindFontFile(const std::string& patternUtf8) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<std::string> result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternUtf8.c_str()));
    if (pattern) {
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

}  // namespace qor::platform
