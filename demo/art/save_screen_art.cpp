// The save and load screens' pictures: the background with the preview frame and the hints, the
// parts (slot rows, page buttons, the back button, the newest mark) and the yes/no panel, drawn to
// the screens' fixed layout.
#include "save_screen_art.h"

#include <cmath>

namespace demo {

namespace {

// The screen's layout, as the player places the parts.
constexpr int kRowW = 368, kRowH = 48, kPageW = 40, kPageH = 32, kBackW = 136, kBackH = 40;
constexpr float kPreviewX = 8, kPreviewY = 66, kPreviewW = 400, kPreviewH = 300;
constexpr float kPanelW = 336, kPanelH = 184;
// The comment box lies over the save panel here (panel coordinates).
constexpr float kBoxX = 282 - 236, kBoxY = 276 - 193, kBoxW = 236, kBoxH = 20;

struct Screen {
    const char* prefix;  // "save" or "load"
    const char* title;
    const char* latin;
    uint32_t accent;  // the colour of a part under the pointer
    bool load;
};

// A six-armed snow crystal.
void Crystal(Canvas& c, float cx, float cy, float r, Rgba colour) {
    for (int arm = 0; arm < 6; ++arm) {
        const float a = arm * 3.14159265f / 3, ca = std::cos(a), sa = std::sin(a);
        auto at = [&](float d, float side) {
            return Vec{cx + ca * d - sa * side, cy + sa * d + ca * side};
        };
        c.Fill(Stroke({at(0, 0), at(r, 0)}, r * 0.08f + 0.4f), colour);
        c.Fill(Stroke({at(r * 0.55f, 0), at(r * 0.8f, r * 0.22f)}, r * 0.06f + 0.3f), colour);
        c.Fill(Stroke({at(r * 0.55f, 0), at(r * 0.8f, -r * 0.22f)}, r * 0.06f + 0.3f), colour);
    }
}

void Snow(Canvas& c, uint32_t seed, int count, float alpha) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.Range(0, 800), y = rng.Range(0, 600), r = rng.Range(0.8f, 2.4f);
        c.Fill(Circle(x, y, r), Hex(0xFFFFFF, alpha * rng.Range(0.4f, 1)), x - 4, y - 4, x + 4,
               y + 4);
    }
}

// A rounded part in one of its three looks: 0 normal, 1 under the pointer, 2 pressed.
void Part(Canvas& c, float x, float y, float w, float h, float radius, int look, uint32_t accent) {
    const Rgba fill = look == 0   ? Hex(0x17213F, 0.82f)
                      : look == 1 ? Hex(accent, 0.88f)
                                  : Mix(Hex(accent), Hex(0x0A1024), 0.45f);
    c.Fill(RoundRect(x + 1, y + 1, w - 2, h - 2, radius), fill, x, y, x + w, y + h);
    c.Fill(Subtract(RoundRect(x + 1, y + 1, w - 2, h - 2, radius),
                    RoundRect(x + 2.5f, y + 2.5f, w - 5, h - 5, radius - 1.5f)),
           Hex(0xDCE6FF, look == 1 ? 0.95f : 0.5f), x, y, x + w, y + h);
}

void Background(const Screen& s, Font& mincho, Font& gothic, const SaveFn& save) {
    Canvas c(800, 600);
    c.VerticalGradient({{0, Hex(0x070D24)}, {0.55f, Hex(0x17224A)}, {1, Hex(0x2A3766)}});
    Snow(c, s.load ? 91 : 17, 160, 0.45f);
    c.Glow(120, 40, 180, Hex(s.accent, 0.25f));
    Crystal(c, 44, 38, 16, Hex(0xDCE6FF, 0.9f));
    mincho.Text(c, s.title, 70, 50, 30, Hex(0xFFFFFF), 4);
    gothic.Text(c, s.latin, 72 + mincho.Measure(s.title, 30, 4) + 10, 50, 13, Hex(0xBFD0F4), 3);
    // The column behind the slot rows.
    c.Fill(RoundRect(421, 40, 379, 512, 10), Hex(0x0A1024, 0.35f), 420, 38, 800, 554);
    // The preview's frame; inside it what an empty slot shows.
    c.Fill(RoundRect(kPreviewX - 4, kPreviewY - 4, kPreviewW + 8, kPreviewH + 8, 6),
           Hex(0xDCE6FF, 0.55f));
    c.Fill(RoundRect(kPreviewX, kPreviewY, kPreviewW, kPreviewH, 2), Hex(0x0A1024));
    Crystal(c, kPreviewX + kPreviewW / 2, kPreviewY + kPreviewH / 2 - 14, 30, Hex(0x3A4C80));
    gothic.Centred(c, "NO DATA", kPreviewX + kPreviewW / 2, kPreviewY + kPreviewH / 2 + 44, 14,
                   Hex(0x5A6C9C), Hex(0, 0), 0, 4);
    // The hints under the preview (on the load screen under the quick slot).
    const int hintY = s.load ? 500 : 404;
    if (s.load) gothic.Text(c, "クイックセーブ", 28, 404, 13, Hex(0xBFD0F4), 2);
    gothic.Text(c, s.load ? "スロットを選ぶとロードします。" : "スロットを選ぶとセーブします。", 28,
                hintY, 14, Hex(0xDCE6FF), 1);
    gothic.Text(c, "右クリックまたはスペースで戻ります。", 28, hintY + 24, 14, Hex(0xDCE6FF), 1);
    gothic.Text(c, "矢印キーでも選べます。", 28, hintY + 48, 14, Hex(0x9FB2DC), 1);
    save(c, std::string(s.prefix) + "_bk", false);
}

void Parts(const Screen& s, Font& mincho, Font& gothic, const SaveFn& save) {
    Canvas c(504, 240);
    for (int look = 0; look < 3; ++look) {
        // A slot row: the crystal where its number begins, a dot before the comment.
        const float y = look * kRowH;
        Part(c, 0, y, kRowW, kRowH, 8, look, s.accent);
        Crystal(c, 24, y + 24, 11, Hex(0xDCE6FF, look == 1 ? 1.0f : 0.7f));
        c.Fill(Circle(84, y + 32, 2.2f), Hex(0xDCE6FF, 0.8f));
        // The back button.
        Part(c, 368, look * kBackH, kBackW, kBackH, kBackH / 2.0f - 1, look, s.accent);
        mincho.Centred(c, "戻る", 368 + kBackW / 2 + (look == 2), look * kBackH + 27 + (look == 2),
                       18, Hex(0xFFFFFF), Hex(0, 0), 0, 4);
        // The page buttons.
        for (int p = 0; p < 10; ++p) {
            const float x = p * kPageW, top = 144 + look * kPageH;
            Part(c, x + 2, top + 2, kPageW - 4, kPageH - 4, 6, look, s.accent);
            gothic.Centred(c, std::to_string(p + 1), x + kPageW / 2, top + 21, 13, Hex(0xFFFFFF),
                           Hex(0, 0), 0, 0);
        }
    }
    // The newest save's mark.
    c.Fill(RoundRect(370, 122, 44, 20, 10), Hex(0xF2B04C), 368, 120, 416, 144);
    gothic.Centred(c, "NEW", 392, 137, 12, Hex(0x2A1A08), Hex(0, 0), 0, 1);
    save(c, std::string(s.prefix) + "_cp", true);
}

void YesNo(const Screen& s, Font& mincho, Font& gothic, const SaveFn& save) {
    Canvas c(336, 304);
    c.Fill(RoundRect(1, 1, kPanelW - 2, kPanelH - 2, 12), Hex(0x101A38));
    c.Fill(Subtract(RoundRect(4, 4, kPanelW - 8, kPanelH - 8, 9),
                    RoundRect(5.5f, 5.5f, kPanelW - 11, kPanelH - 11, 7.5f)),
           Hex(0xDCE6FF, 0.55f));
    if (s.load) {
        mincho.Centred(c, "このデータをロードしますか？", kPanelW / 2, 58, 18, Hex(0xFFFFFF),
                       Hex(0, 0), 0, 1);
        gothic.Centred(c, "いまの進み具合は失われます。", kPanelW / 2, 90, 13, Hex(0xBFD0F4),
                       Hex(0, 0), 0, 1);
    } else {
        mincho.Centred(c, "このスロットにセーブしますか？", kPanelW / 2, 42, 18, Hex(0xFFFFFF),
                       Hex(0, 0), 0, 1);
        gothic.Text(c, "コメント", kBoxX, kBoxY - 7, 12, Hex(0xBFD0F4), 1);
        // A frame around the comment box, which the player draws inside it.
        c.Fill(RoundRect(kBoxX - 3, kBoxY - 3, kBoxW + 6, kBoxH + 6, 3), Hex(0xDCE6FF, 0.45f));
    }
    const char* labels[2] = {"はい", "いいえ"};
    for (int b = 0; b < 2; ++b)
        for (int look = 0; look < 3; ++look) {
            const float x = b * 136, y = kPanelH + look * 40;
            Part(c, x, y, 136, 40, 19, look, s.accent);
            mincho.Centred(c, labels[b], x + 68 + (look == 2), y + 27 + (look == 2), 18,
                           Hex(0xFFFFFF), Hex(0, 0), 0, 4);
        }
    save(c, std::string(s.prefix) + "_yn", true);
}

}  // namespace

void SaveScreens(Font& mincho, Font& gothic, const SaveFn& save) {
    const Screen screens[] = {{"save", "セーブ", "SAVE", 0x3A5CA8, false},
                              {"load", "ロード", "LOAD", 0x6A4AA8, true}};
    for (const Screen& s : screens) {
        Background(s, mincho, gothic, save);
        Parts(s, mincho, gothic, save);
        YesNo(s, mincho, gothic, save);
    }
}

}  // namespace demo
