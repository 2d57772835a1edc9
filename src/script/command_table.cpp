// The command, control keyword, operator and named constant tables.
#include "script/command_table.h"

namespace qor {

namespace {

// Builds the script vocabularies at compile time and answers lookups between names and ids. In
// each table an entry's index is its id, so the order has to agree with the enums in the header.
// The command table has gaps and is filled block by block at fixed offsets, while keywords and
// operators are dense lists searched by one shared template. Lookups are exact, case-sensitive
// linear scans that give -1 for an unknown name. The returned views and spans refer to static
// storage and stay valid for the whole run.
struct CommandNames {
    std::array<std::string_view, kCommandCount> names;
    constexpr CommandNames() : names{} {
        // Filling the array first gives the gaps between the blocks a non-empty name, so looking
        // up an empty string finds nothing and returns -1.
        for (auto& n : names) n = "dummy";
        const std::string_view low[] = {"nop",   "debug", "def",   "var",   "array", "que",
                                        "stack", "pool",  "enque", "deque", "push",  "pop",
                                        "pick",  "insp",  "delp",  "swap",  "global"};
        // The loop bounds are written out by hand; a name added to a block needs its bound, and
        // the enum in the header, changed with it.
        for (int i = 0; i < 17; ++i) names[i] = low[i];
        const std::string_view general[] = {
            "title",      "memo",        "menu",       "snap",        "mode",       "set",
            "layer",      "msg",         "exit",       "pause",       "wait",       "call",
            "ret",        "backtitle",   "float",      "fnt",         "save",       "load",
            "saveenable", "savedisable", "loadenable", "loaddisable", "skipenable", "skipdisable",
            "max",        "min",         "num",        "str",         "rand",       "clrbacklog"};
        for (int i = 0; i < 30; ++i) names[128 + i] = general[i];
        const std::string_view scene[] = {"wbl", "wnd", "btn", "spr", "ch", "bg", "anm",
                                          "ss",  "gg",  "bgm", "env", "se", "cv"};
        // This block starts at 159, not 158, so id 158 keeps the filler name.
        for (int i = 0; i < 13; ++i) names[159 + i] = scene[i];
        const std::string_view sound[] = {"bgmon", "bgmoff", "envon", "envoff", "seon",
                                          "seoff", "cvon",   "cvoff", "avi",    "movie"};
        for (int i = 0; i < 10; ++i) names[176 + i] = sound[i];
        const std::string_view display[] = {"cls",  "print",  "slct", "fill", "mono",
                                            "ofs",  "scroll", "move", "ef",   "efex",
                                            "bout", "bin",    "wout", "win"};
        for (int i = 0; i < 14; ++i) names[192 + i] = display[i];
        names[207] = "ud";
        names[208] = "udwait";
        names[209] = "readal";
        const std::string_view objects[] = {
            "wndon",    "wndoff", "chon",      "choff",      "bgon",       "bgoff",
            "cgon",     "cgoff",  "ssset",     "ssreset",    "sson",       "ssoff",
            "anmon",    "anmoff", "anmenable", "anmdisable", "anmnum",     "btnset",
            "btnreset", "btnon",  "btnoff",    "btnenable",  "btndisable", "rbtn",
            "ggon",     "ggoff",  "raster",    "bmp",        "fall",       "filter"};
        for (int i = 0; i < 30; ++i) names[224 + i] = objects[i];
    }
};

constexpr CommandNames kNames;

// The index is the kw id: "jsb" is entry 2, which is kw::jsb. Inserting a word in the middle
// shifts the ids after it.
constexpr std::string_view kKeywords[] = {
    "jp",   "go", "jsb",  "gsb", "ret",  "if",  "elif", "else", "endi", "sw",    "case", "df",
    "ends", "wh", "cont", "brk", "endw", "for", "endf", "do",   "untl", "macro", "endm"};

// Whole strings are compared, so "+=" standing before "+" has no effect on matching; the order
// serves the op ids alone.
constexpr std::string_view kOperators[] = {"+=", "-=", "*=", "/=", "%=", "`=", "+",  "-", "*",
                                           "/",  "%",  "`",  "&=", "|=", "^=", "~=", "&", "|",
                                           "^",  "~",  "==", "!=", "<=", ">=", "<",  ">", "="};

// Several names share a value, such as TRANS and MEMBER with 3, so a value cannot be turned back
// into one name.
constexpr NamedConstant kConstants[] = {
    {"ALL", -1},      {"NUM", 0},         {"SIZE", 1},       {"POS", 2},     {"TRANS", 3},
    {"MEMBER", 3},    {"SYS", 4},         {"TXT", 4},        {"MAX", 4},     {"ADD", 5},
    {"CEL", 5},       {"DIR", 5},         {"PNT", 6},        {"FRM", 6},     {"COLOR", 6},
    {"FP", 7},        {"VALUE", 7},       {"PP", 8},         {"PER", 8},     {"BTN", 9},
    {"MOD", 10},      {"BL_BCK", 0},      {"BL_FWD", 1},     {"BL_TOP", 2},  {"BL_BTM", 3},
    {"BL_EXT", 4},    {"OL_CUTIN", 0},    {"OL_RGB", 1},     {"OL_MASK", 2}, {"OL_BL", 10},
    {"OL_BR", 11},    {"OL_BT", 12},      {"OL_BB", 13},     {"OL_WL", 15},  {"OL_WR", 16},
    {"OL_WT", 17},    {"OL_WB", 18},      {"EF_L2R", 1},     {"EF_R2L", 2},  {"EF_T2B", 3},
    {"EF_B2T", 4},    {"EF_SLR", 11},     {"EF_STB", 12},    {"EF_RLR", 16}, {"EF_RRL", 17},
    {"LEFT", 0xFFF0}, {"CENTER", 0xFFF1}, {"RIGHT", 0xFFF2},
};

// N is deduced from the array, so these tables can grow without a separate count to maintain.
template <size_t N>
int FindIn(const std::string_view (&table)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string_view CommandName(int id) {
    // The range check comes before the indexing, so -1 from a failed lookup can be passed in and
    // gives an empty view.
    return id >= 0 && id < kCommandCount ? kNames.names[id] : std::string_view{};
}

int FindCommand(std::string_view name) {
    for (int i = 0; i < kCommandCount; ++i)
        if (kNames.names[i] == name) return i;
    return -1;
}

int FindKeyword(std::string_view name) {
    return FindIn(kKeywords, name);
}
int FindOperator(std::string_view name) {
    return FindIn(kOperators, name);
}
std::span<const NamedConstant> StartConstants() {
    return kConstants;
}

}  // namespace qor
