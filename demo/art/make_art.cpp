// Draws every picture of the demo game as PNG files: backgrounds, characters, the window skin,
// icons, buttons, the transition mask and the logo. Usage: demo_art OUT_DIR
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "paint.h"
#include "save_screen_art.h"

using namespace demo;

namespace {

std::string g_out;
bool g_ok = true;

void Save(const Canvas& c, const std::string& name, bool alpha) {
    if (!c.Save(g_out + "/" + name + ".png", alpha)) {
        std::fprintf(stderr, "demo_art: cannot write %s.png\n", name.c_str());
        g_ok = false;
    }
}

Font& Mincho() {
    static Font f("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf");
    return f;
}
Font& Gothic() {
    static Font f("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    return f;
}

constexpr float W = 800, H = 600;

void Stars(Canvas& c, uint32_t seed, int count, float maxY) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.Range(0, W), y = rng.Range(0, maxY), r = rng.Range(0.6f, 1.6f);
        const float a = rng.Range(0.35f, 0.95f) * (1 - y / maxY * 0.6f);
        c.Fill(Circle(x, y, r), Hex(0xFFFFFF, a), x - 3, y - 3, x + 3, y + 3);
        if (r > 1.3f) c.Glow(x, y, 6, Hex(0xBFD4FF, 0.25f));
    }
}

// Snowflakes frozen in the air: soft white dots of a few sizes.
void SnowDots(Canvas& c, uint32_t seed, int count, float alpha) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float x = rng.Range(0, W), y = rng.Range(0, H), r = rng.Range(1.0f, 3.2f);
        c.Fill(Circle(x, y, r), Hex(0xFFFFFF, alpha * rng.Range(0.5f, 1)), x - 5, y - 5, x + 5,
               y + 5);
    }
}

// A bank of snow across the bottom whose top follows a gentle wave.
void SnowGround(Canvas& c, float top, float wave, uint32_t light, uint32_t shade) {
    auto ground = [=](float x, float y) {
        return top + wave * std::sin(x / 97.0f) + wave * 0.5f * std::sin(x / 41.0f + 1.3f) - y;
    };
    c.FillPaint(
        ground,
        [=](float, float y) {
            return Mix(Hex(light), Hex(shade), std::clamp((y - top) / (H - top), 0.0f, 1.0f));
        },
        0, top - wave * 2, W, H);
}

void House(Canvas& c, float x, float base, float w, float h, uint32_t wall, uint32_t roof, bool lit,
           Rng& rng) {
    c.Fill(RoundRect(x, base - h, w, h, 2), Hex(wall), x, base - h, x + w, base);
    const float rh = h * 0.45f;
    c.Fill(Polygon({{x - 8, base - h + 2}, {x + w / 2, base - h - rh}, {x + w + 8, base - h + 2}}),
           Hex(roof), x - 10, base - h - rh, x + w + 10, base - h + 4);
    // Snow resting on the roof.
    c.Fill(Polygon({{x - 9, base - h + 1},
                    {x + w / 2, base - h - rh - 3},
                    {x + w + 9, base - h + 1},
                    {x + w + 4, base - h + 5},
                    {x + w / 2, base - h - rh + 5},
                    {x - 4, base - h + 5}}),
           Hex(0xF4F8FF), x - 12, base - h - rh - 6, x + w + 12, base - h + 8);
    const int cols = std::max(1, static_cast<int>(w / 26));
    for (int k = 0; k < cols; ++k) {
        const float wx = x + (k + 0.5f) * w / cols - 7, wy = base - h * 0.62f;
        const bool on = lit && rng.Next() < 0.75f;
        c.Fill(RoundRect(wx, wy, 14, 16, 2), on ? Hex(0xFFD98A) : Hex(0x5A6478), wx, wy, wx + 14,
               wy + 16);
        if (on) c.Glow(wx + 7, wy + 8, 26, Hex(0xFFC46A, 0.35f));
    }
}

void BareTree(Canvas& c, float x, float base, float h, uint32_t colour, float a) {
    const Rgba col = Hex(colour, a);
    c.Fill(Stroke({{x, base}, {x + 2, base - h}}, 4), col, x - 8, base - h - 4, x + 8, base + 2);
    Rng rng(static_cast<uint32_t>(x * 13 + h));
    for (int i = 0; i < 7; ++i) {
        const float by = base - h * (0.35f + 0.09f * i), dir = (i % 2) ? 1.0f : -1.0f;
        const float len = h * (0.42f - 0.04f * i);
        const Vec end{x + dir * len, by - len * 0.6f};
        c.Fill(Stroke(Curve({x + 1, by}, {x + dir * len * 0.5f, by - len * 0.1f}, end, 8), 1.8f),
               col, std::min(x, end.x) - 4, end.y - 4, std::max(x, end.x) + 4, by + 4);
        c.Fill(Circle(end.x, end.y + 1, 3.2f), Hex(0xF6FAFF, 0.9f * a), end.x - 5, end.y - 4,
               end.x + 5, end.y + 6);
    }
}

// The title: a snowy town under a night sky, with the game's name.
void TitleScreen() {
    Canvas c(800, 600);
    c.VerticalGradient(
        {{0, Hex(0x081129)}, {0.45f, Hex(0x1E2D5C)}, {0.72f, Hex(0x5A6A9C)}, {1, Hex(0x8E9CC6)}});
    Stars(c, 7, 160, 320);
    c.Glow(640, 110, 160, Hex(0xCFDBFF, 0.35f));
    c.Fill(Circle(640, 110, 34), Hex(0xF7F3E4), 600, 70, 680, 150);
    c.Fill(Circle(654, 102, 30), Hex(0x26356A, 0.25f), 620, 70, 690, 140);
    // Far hills and the town.
    c.Fill([](float x, float y) { return 380 + 18 * std::sin(x / 130.0f + 0.4f) - y; },
           Hex(0x34446F), 0, 340, W, H);
    Rng rng(11);
    for (float x = -10; x < W; x += rng.Range(46, 70)) {
        const float w = rng.Range(38, 56), h = rng.Range(30, 58);
        House(c, x, 430 + rng.Range(-6, 6), w, h, 0x2A3354, 0x1D2440, true, rng);
    }
    SnowGround(c, 440, 8, 0xE6ECFA, 0xB7C3E2);
    BareTree(c, 90, 470, 120, 0x222A44, 1);
    BareTree(c, 720, 460, 140, 0x222A44, 1);
    SnowDots(c, 3, 220, 0.85f);
    Mincho().Centred(c, "雪明かりの約束", 400, 215, 66, Hex(0xFFFFFF), Hex(0x9CC2FF, 0.9f), 9, 6);
    Gothic().Centred(c, "Snowlight Promise  ―  a qor demo", 400, 262, 18, Hex(0xDCE6FF),
                     Hex(0x0A1430, 0.8f), 3, 1);
    Save(c, "bg_title", false);
}

void StreetScene() {
    Canvas c(800, 600);
    c.VerticalGradient({{0, Hex(0x9FB3CF)}, {0.5f, Hex(0xD9E2EE)}, {1, Hex(0xEEF2F8)}});
    c.Fill([](float x, float y) { return 300 + 24 * std::sin(x / 160.0f) - y; }, Hex(0xB8C6DA), 0,
           250, W, H);
    Rng rng(5);
    // Houses on both sides of a road running into the distance, the far ones first.
    for (int side = 0; side < 2; ++side) {
        for (int i = 4; i >= 0; --i) {
            const float t = i / 5.0f, scale = 1.0f - t * 0.8f;
            const float w = 170 * scale, h = 130 * scale, base = 330 + 150 * scale;
            const float inner = 400 - (60 + 330 * scale);
            const float x = side == 0 ? inner - w * 0.9f : W - inner - w * 0.1f;
            House(c, x, base, w, h, side ? 0xC9B79C : 0xB9A58C, side ? 0x6A4A3C : 0x4F5C74, false,
                  rng);
        }
    }
    // The road, with the snow pushed to its sides.
    c.Fill(Polygon({{330, 330}, {470, 330}, {800, 600}, {0, 600}}), Hex(0x8A93A3), 0, 328, W, H);
    c.Fill(Polygon({{340, 330}, {352, 330}, {120, 600}, {40, 600}}), Hex(0xF2F5FA), 0, 328, W, H);
    c.Fill(Polygon({{448, 330}, {460, 330}, {760, 600}, {680, 600}}), Hex(0xF2F5FA), 0, 328, W, H);
    for (int i = 0; i < 6; ++i) {
        const float t = i / 6.0f, y0 = 340 + 260 * t * t, y1 = y0 + 6 + 20 * t;
        c.Fill(Polygon({{398 - 2 - 4 * t, y0},
                        {402 + 2 + 4 * t, y0},
                        {403 + 6 * t, y1},
                        {397 - 6 * t, y1}}),
               Hex(0xE8ECF2, 0.8f), 380, y0, 420, y1);
    }
    // Utility poles and their wires.
    for (int k = 0; k < 3; ++k) {
        const float s = 1 - k * 0.3f, x = 250 - k * 55, top = 330 - 230 * s, base = 330 + 160 * s;
        c.Fill(RoundRect(x - 5 * s, top, 10 * s, base - top, 3), Hex(0x5B5550), x - 8, top, x + 8,
               base);
        c.Fill(RoundRect(x - 26 * s, top + 18 * s, 52 * s, 6 * s, 2), Hex(0x5B5550), x - 30, top,
               x + 30, top + 40);
        if (k < 2) {
            const float nx = 250 - (k + 1) * 55, ns = 1 - (k + 1) * 0.3f, ntop = 330 - 230 * ns;
            c.Fill(Stroke(Curve({x - 20 * s, top + 20 * s}, {(x + nx) / 2, top + 40},
                                {nx - 20 * ns, ntop + 20 * ns}),
                          0.8f),
                   Hex(0x3C3A3A, 0.8f));
        }
    }
    BareTree(c, 640, 380, 150, 0x5E544C, 1);
    SnowDots(c, 21, 60, 0.7f);
    Save(c, "bg_street", false);
}

void StationScene() {
    Canvas c(800, 600);
    c.VerticalGradient({{0, Hex(0x3B2E63)},
                        {0.35f, Hex(0x9A5A7E)},
                        {0.62f, Hex(0xF0A27A)},
                        {0.75f, Hex(0xF7C98E)},
                        {1, Hex(0xF7C98E)}});
    c.Glow(560, 330, 220, Hex(0xFFE0A8, 0.55f));
    c.Fill(Circle(560, 335, 28), Hex(0xFFEFC9), 520, 300, 600, 370);
    // Distant buildings in silhouette.
    Rng rng(9);
    for (float x = 0; x < W; x += rng.Range(30, 60)) {
        const float h = rng.Range(40, 120), w = rng.Range(26, 50);
        c.Fill(RoundRect(x, 360 - h, w, h + 10, 1), Hex(0x4A3A5E), x, 360 - h, x + w, 370);
    }
    // Tracks.
    c.Fill(RoundRect(0, 360, W, 240, 0), Hex(0x5A4A58), 0, 360, W, H);
    for (int r = 0; r < 2; ++r) {
        const float y = 392 + r * 38;
        c.Fill(RoundRect(0, y, W, 4, 1), Hex(0xC9A38F), 0, y, W, y + 4);
        c.Fill(RoundRect(0, y + 18, W, 4, 1), Hex(0xC9A38F), 0, y + 18, W, y + 22);
    }
    // The platform with its snow and the roof on its pillars.
    c.Fill(Polygon({{0, 470}, {W, 450}, {W, H}, {0, H}}), Hex(0x9C8C8C), 0, 440, W, H);
    c.Fill(Polygon({{0, 470}, {W, 450}, {W, 458}, {0, 478}}), Hex(0xF2E6DA), 0, 440, W, 480);
    SnowGround(c, 540, 5, 0xF6ECE4, 0xD9C8C4);
    for (int k = 0; k < 4; ++k) {
        const float x = 60 + k * 230;
        c.Fill(RoundRect(x, 70, 12, 400 - k * 5, 2), Hex(0x3A2E3E), x, 60, x + 12, 480);
    }
    c.Fill(Polygon({{0, 40}, {W, 60}, {W, 90}, {0, 78}}), Hex(0x2E2434), 0, 30, W, 100);
    c.Fill(Polygon({{0, 34}, {W, 54}, {W, 62}, {0, 42}}), Hex(0xF4EEF2), 0, 30, W, 70);
    // Lamps under the roof.
    for (int k = 0; k < 4; ++k) {
        const float x = 175 + k * 230, y = 110 + k * 5;
        c.Fill(Stroke({{x, 84}, {x, y}}, 1), Hex(0x2E2434));
        c.Fill(RoundRect(x - 12, y, 24, 10, 4), Hex(0xFFF1C4), x - 14, y, x + 14, y + 12);
        c.Glow(x, y + 6, 70, Hex(0xFFD48A, 0.4f));
    }
    // The station name board.
    c.Fill(RoundRect(300, 190, 200, 74, 6), Hex(0x3A2E3E), 296, 186, 504, 268);
    c.Fill(RoundRect(306, 196, 188, 62, 4), Hex(0xF8F4EA), 300, 190, 500, 262);
    Mincho().Centred(c, "ゆきみだい", 400, 222, 18, Hex(0x3A2E3E), Hex(0, 0), 0, 2);
    Gothic().Centred(c, "雪見台", 400, 250, 24, Hex(0x22304F), Hex(0, 0), 0, 4);
    Save(c, "bg_station", false);
}

void ParkScene() {
    Canvas c(800, 600);
    c.VerticalGradient({{0, Hex(0x050A1E)}, {0.55f, Hex(0x15224A)}, {1, Hex(0x2B3B6A)}});
    Stars(c, 31, 120, 300);
    c.Fill([](float x, float y) { return 360 + 30 * std::sin(x / 200.0f + 2) - y; }, Hex(0x1B2748),
           0, 300, W, H);
    for (int i = 0; i < 9; ++i) {
        const float x = 20 + i * 95 + (i % 2) * 20, base = 380 + (i % 3) * 6;
        c.Fill(Polygon({{x - 34, base}, {x, base - 110 - (i % 3) * 14}, {x + 34, base}}),
               Hex(0x101A33), x - 40, base - 140, x + 40, base + 2);
        c.Fill(Polygon({{x - 20, base - 50},
                        {x, base - 112 - (i % 3) * 14},
                        {x + 20, base - 50},
                        {x, base - 70}}),
               Hex(0xDCE6F7, 0.85f), x - 24, base - 140, x + 24, base - 40);
    }
    SnowGround(c, 420, 10, 0xC9D5EE, 0x7F8FB8);
    // The street lamp and its pool of light on the snow.
    c.FillPaint(
        Ellipse(520, 500, 190, 46),
        [](float x, float y) {
            const float d = std::hypot((x - 520) / 190, (y - 500) / 46);
            return Hex(0xFFF6DC, 0.75f * std::max(0.0f, 1 - d) * std::max(0.0f, 1 - d));
        },
        320, 450, 720, 550);
    c.Fill(RoundRect(514, 200, 12, 300, 4), Hex(0x1B2236), 510, 196, 530, 502);
    c.Fill(RoundRect(496, 176, 48, 30, 8), Hex(0x1B2236), 492, 172, 548, 210);
    c.Fill(RoundRect(502, 182, 36, 20, 6), Hex(0xFFF3CF), 498, 178, 542, 206);
    c.Glow(520, 195, 190, Hex(0xFFD58F, 0.45f));
    c.Glow(520, 195, 60, Hex(0xFFF3D8, 0.6f));
    // A bench with snow on its seat.
    c.Fill(RoundRect(200, 440, 180, 14, 4), Hex(0x3A2A28), 196, 436, 384, 458);
    c.Fill(RoundRect(200, 410, 180, 10, 3), Hex(0x3A2A28), 196, 406, 384, 424);
    for (float x : {212.0f, 360.0f})
        c.Fill(RoundRect(x, 440, 8, 40, 2), Hex(0x2A1E1E), x - 2, 436, x + 10, 484);
    c.Fill(RoundRect(198, 434, 184, 8, 4), Hex(0xF0F4FF), 194, 430, 386, 446);
    SnowDots(c, 41, 90, 0.6f);
    Save(c, "bg_park", false);
}

struct Look {
    uint32_t hair, hairDark, eye, coat, coatDark, scarf, skin = 0xFCE6D6, line = 0x5A3A34;
    bool longHair;
};

// A character from the chest up. Expression 0 calm, 1 smiling, 2 troubled.
void Character(const std::string& name, const Look& k, int expression) {
    Canvas c(360, 560);
    const Rgba line = Hex(k.line);
    auto layer = [&](const Sdf& s, const std::function<Rgba(float, float)>& paint) {
        c.Fill(Grow(s, 2.2f), line);
        c.FillPaint(s, paint);
    };
    auto flat = [](uint32_t col) { return [col](float, float) { return Hex(col); }; };
    auto vgrad = [](uint32_t top, uint32_t bottom, float y0, float y1) {
        return [=](float, float y) {
            return Mix(Hex(top), Hex(bottom), std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f));
        };
    };

    // Hair behind the head.
    if (k.longHair)
        layer(Union(RoundRect(82, 70, 196, 380, 90), Ellipse(180, 150, 100, 100)),
              vgrad(k.hair, k.hairDark, 60, 450));
    else
        layer(Intersect(Ellipse(180, 165, 104, 112), [](float, float y) { return y - 262; }),
              vgrad(k.hair, k.hairDark, 60, 270));
    // Coat and shoulders.
    std::vector<Vec> body = {{44, 560}, {56, 390}};
    for (Vec p : Curve({56, 390}, {70, 306}, {152, 292})) body.push_back(p);
    for (Vec p : Curve({208, 292}, {290, 306}, {304, 390})) body.push_back(p);
    body.push_back({316, 560});
    layer(Polygon(body), vgrad(k.coat, k.coatDark, 290, 560));
    c.Fill(Stroke({{180, 330}, {180, 560}}, 1.5f), Hex(k.coatDark));
    for (float y : {380.0f, 440.0f, 500.0f}) c.Fill(Circle(196, y, 5), Hex(k.coatDark));
    // Neck and face.
    layer(RoundRect(158, 220, 44, 80, 14), flat(0xF2D2C0));
    layer(Union(Ellipse(180, 150, 78, 82),
                Polygon({{104, 170}, {256, 170}, {220, 232}, {180, 252}, {140, 232}})),
          vgrad(k.skin, 0xF8DCCB, 90, 250));
    // Scarf over the neck.
    layer(RoundRect(116, 262, 128, 46, 22),
          vgrad(k.scarf, k.hairDark == 0 ? k.scarf : k.scarf, 262, 308));
    layer(RoundRect(196, 286, 34, 110, 12), flat(k.scarf));
    for (float x : {202.0f, 212.0f, 222.0f})
        c.Fill(Stroke({{x, 384}, {x, 396}}, 1.2f), Hex(0xFFFFFF, 0.6f));
    // Blush.
    c.Fill(Ellipse(128, 206, 18, 8), Hex(0xFF8C8C, expression == 1 ? 0.45f : 0.28f));
    c.Fill(Ellipse(232, 206, 18, 8), Hex(0xFF8C8C, expression == 1 ? 0.45f : 0.28f));
    // Eyes.
    for (float ex : {142.0f, 218.0f}) {
        const float side = ex < 180 ? -1.0f : 1.0f;
        if (expression == 1) {
            c.Fill(Stroke(Curve({ex - 17, 190}, {ex, 170}, {ex + 17, 190}), 3.2f), Hex(k.line));
            continue;
        }
        c.Fill(Ellipse(ex, 184, 18, 22), Hex(0xFFFFFF));
        c.FillPaint(Ellipse(ex + side * 1, 187, 13, 19), vgrad(k.hairDark, k.eye, 168, 205));
        c.Fill(Ellipse(ex + side * 1, 189, 6, 9), Hex(0x201418));
        c.Fill(Circle(ex - 4, 178, 4.2f), Hex(0xFFFFFF));
        c.Fill(Circle(ex + 5, 196, 2), Hex(0xFFFFFF, 0.85f));
        c.Fill(Stroke(Curve({ex - 20, 170.0f + (side > 0 ? 4 : 0)}, {ex, 158},
                            {ex + 20, 170.0f + (side < 0 ? 4 : 0)}),
                      3.4f),
               Hex(k.line));
    }
    // Brows.
    for (float ex : {142.0f, 218.0f}) {
        const float side = ex < 180 ? -1.0f : 1.0f, inner = expression == 2 ? -8.0f : 0.0f;
        c.Fill(Stroke({{ex - side * 16, 140 + inner}, {ex + side * 14, 142 - inner * 0.3f}}, 2),
               Hex(k.hairDark));
    }
    // Nose and mouth.
    c.Fill(Stroke({{182, 206}, {180, 212}}, 1.1f), Hex(0xD9A898));
    if (expression == 1) {
        c.Fill(Intersect(Ellipse(180, 226, 15, 12), [](float, float y) { return 224 - y; }),
               Hex(0x9C3F45));
        c.Fill(Intersect(Ellipse(180, 236, 8, 5), Ellipse(180, 226, 15, 12)), Hex(0xF08A90));
    } else if (expression == 2) {
        c.Fill(Stroke(Curve({170, 232}, {180, 226}, {190, 232}, 8), 1.6f), Hex(0x9C3F45));
    } else {
        c.Fill(Stroke(Curve({171, 228}, {180, 233}, {189, 228}, 8), 1.6f), Hex(0x9C3F45));
    }
    // Fringe and side locks over the face.
    const Sdf head = Ellipse(180, 138, 94, 96);
    Sdf fringe = Intersect(head, [](float, float y) { return y - 104; });
    const float strands[][3] = {{112, 118, 40}, {140, 112, 42}, {168, 108, 44},
                                {196, 106, 46}, {224, 110, 42}, {250, 118, 38}};
    for (const auto& st : strands) {
        const float sx = st[0], sy = st[1], len = st[2];
        fringe = Union(fringe, Intersect(head, Ellipse(sx, sy, 17, len)));
    }
    fringe = Union(fringe, Polygon({{86, 130},
                                    {110, 140},
                                    {112, k.longHair ? 300.0f : 250.0f},
                                    {92, k.longHair ? 330.0f : 262.0f}}));
    fringe = Union(fringe, Polygon({{274, 130},
                                    {250, 140},
                                    {248, k.longHair ? 300.0f : 250.0f},
                                    {268, k.longHair ? 330.0f : 262.0f}}));
    layer(fringe, vgrad(k.hair, k.hairDark, 40, 320));
    c.Fill(Intersect(Stroke(Curve({112, 96}, {180, 66}, {248, 96}), 5), Ellipse(180, 138, 92, 94)),
           Hex(0xFFFFFF, 0.35f));
    if (!k.longHair) {
        // Rin's hairpin.
        c.Fill(Grow(RoundRect(226, 96, 34, 9, 4), 1.5f), line);
        c.Fill(RoundRect(226, 96, 34, 9, 4), Hex(0x7FD6C8));
    }
    Save(c, name, true);
}

void Characters() {
    const Look koharu{0x9A5B3A, 0x5C3020, 0xB07038, 0xF1E6D2, 0xC9B69A,
                      0xD8404A, 0xFCE6D6, 0x5A3A34, true};
    const Look rin{0x2E2E44, 0x14141F, 0x3E7E9A, 0x34406A, 0x1E2644,
                   0x3FA89A, 0xFBE8DC, 0x2A2430, false};
    Character("koharu_1", koharu, 0);
    Character("koharu_2", koharu, 1);
    Character("rin_1", rin, 0);
    Character("rin_2", rin, 2);
}

// Endings: warm lanterns in the snow, and a pale morning. What they show stays above the message
// window, which covers the picture from y 408 while the text is up.
void Endings() {
    {
        Canvas c(800, 600);
        c.VerticalGradient({{0, Hex(0x0A0F26)}, {0.5f, Hex(0x231F46)}, {1, Hex(0x3C2D50)}});
        Stars(c, 51, 90, 220);
        SnowGround(c, 238, 6, 0x5A4D6E, 0x2C2440);
        Rng rng(77);
        // Rows of lanterns running towards the viewer, the far rows above the window.
        for (int row = 0; row < 7; ++row) {
            const float y = 264 + row * 40 + row * row * 2, s = 0.55f + row * 0.2f;
            for (int i = 0; i < 7 + row; ++i) {
                const float x =
                    40 + (i + 0.5f * (row % 2)) * (760.0f / (7 + row)) + rng.Range(-10, 10);
                c.Glow(x, y, 60 * s, Hex(0xFFB35C, 0.35f));
                c.Fill(RoundRect(x - 9 * s, y - 14 * s, 18 * s, 26 * s, 6 * s), Hex(0xFFD08A),
                       x - 12 * s, y - 17 * s, x + 12 * s, y + 14 * s);
                c.Fill(RoundRect(x - 10 * s, y - 16 * s, 20 * s, 4 * s, 2), Hex(0x6A3A2A),
                       x - 12 * s, y - 17 * s, x + 12 * s, y);
            }
        }
        SnowDots(c, 52, 120, 0.7f);
        Mincho().Centred(c, "灯りの約束", 400, 128, 48, Hex(0xFFF4E0), Hex(0xFFAA55, 0.8f), 8, 8);
        Gothic().Centred(c, "― END A ―", 400, 176, 20, Hex(0xFFE6C4), Hex(0x301020, 0.8f), 3, 4);
        Save(c, "cg_end_a", false);
    }
    {
        Canvas c(800, 600);
        c.VerticalGradient({{0, Hex(0xA9C4E6)}, {0.55f, Hex(0xF3E6DE)}, {1, Hex(0xFBF3EA)}});
        c.Glow(400, 290, 300, Hex(0xFFF2D2, 0.7f));
        c.Fill([](float x, float y) { return 300 + 16 * std::sin(x / 140.0f) - y; }, Hex(0xC7CFE0),
               0, 260, W, H);
        SnowGround(c, 340, 6, 0xFFFFFF, 0xDCE3F0);
        // Puddles where the snow has melted, with the sky in them.
        for (auto [x, y, rx] :
             {std::tuple{180.0f, 382.0f, 70.0f}, {520.0f, 392.0f, 90.0f}, {690.0f, 362.0f, 40.0f}})
            c.FillPaint(Ellipse(x, y, rx, rx * 0.22f), [](float, float py) {
                return Mix(Hex(0xB7CBE8), Hex(0xE9EEF6), (py - 350) / 60);
            });
        BareTree(c, 120, 360, 170, 0x6B5E58, 1);
        BareTree(c, 660, 352, 130, 0x6B5E58, 0.9f);
        Mincho().Centred(c, "雪解けの朝", 400, 140, 48, Hex(0x3A4660), Hex(0xFFFFFF, 0.5f), 4, 8);
        Gothic().Centred(c, "― END B ―", 400, 188, 20, Hex(0x55607A), Hex(0xFFFFFF, 0.0f), 0, 4);
        Save(c, "cg_end_b", false);
    }
}

void Logo() {
    Canvas c(800, 600, Hex(0xFFFFFF));
    // A six-armed snow crystal above the maker's name.
    for (int arm = 0; arm < 6; ++arm) {
        const float a = arm * 3.14159265f / 3, ca = std::cos(a), sa = std::sin(a);
        auto at = [&](float r, float side) {
            return Vec{400 + ca * r - sa * side, 230 + sa * r + ca * side};
        };
        c.Fill(Stroke({at(0, 0), at(70, 0)}, 3.5f), Hex(0x6F8FC8));
        for (float r : {30.0f, 50.0f}) {
            c.Fill(Stroke({at(r, 0), at(r + 16, 14)}, 2.5f), Hex(0x6F8FC8));
            c.Fill(Stroke({at(r, 0), at(r + 16, -14)}, 2.5f), Hex(0x6F8FC8));
        }
    }
    c.Fill(Circle(400, 230, 9), Hex(0xF2B04C));
    Mincho().Centred(c, "雪灯工房", 400, 380, 44, Hex(0x2E3A56), Hex(0, 0), 0, 14);
    Gothic().Centred(c, "YUKIAKARI WORKS", 400, 416, 16, Hex(0x7E8AA6), Hex(0, 0), 0, 6);
    Save(c, "ld_logo", false);
}

// The message window as START.txt sets it up ("wnd" SIZE, POS and TXT, and "fnt"): the window's
// pictures are drawn to these numbers, so the two change together.
namespace wnd {
constexpr int kWidth = 780, kHeight = 182;
constexpr int kTextX = 42, kTextY = 22;  // the text origin; the name label is drawn there too
constexpr int kGlyph = 22, kRowPitch = 32, kCharsPerLine = 29;
// A full-width character takes the renderer's cell, one wider than the font size, and the gap of
// 1; its light ink fills the cell's first 21 rows.
constexpr int kAdvance = kGlyph + 2;
constexpr int kInk = 21;
constexpr int kPlateRise = 11;  // the player draws the name plate this far above the window
constexpr uint32_t kBody = 0x17213F;
// The name tag: 7 rows above and below a name's ink, 16 columns beside the ink of two characters.
constexpr float kTagLeft = kTextX + 1 - 16, kTagTop = kTextY - 7;
constexpr float kTagWidth = 2 * kAdvance - 2 + 2 * 16, kTagHeight = kInk + 2 * 7;
}  // namespace wnd

// The window itself. It is opaque: the plate, the name cell and the choice cell are copied over it
// and carry its paint where they lie, which only matches an opaque window wherever it is drawn
// again. Inside the frame the paint is flat, so a cell matches on any row.
Canvas MessageWindow() {
    const float w = wnd::kWidth, h = wnd::kHeight;
    Canvas c(wnd::kWidth, wnd::kHeight);
    c.Fill(RoundRect(2, 2, w - 4, h - 4, 14), Hex(0x2C3B68));
    c.Fill(RoundRect(3, 3, w - 6, h - 6, 13), Hex(wnd::kBody));
    c.Fill(
        Subtract(RoundRect(6, 6, w - 12, h - 12, 10), RoundRect(7.5f, 7.5f, w - 15, h - 15, 8.5f)),
        Hex(0xCFDCFF, 0.5f));
    for (float x : {18.0f, w - 18}) {
        for (float y : {18.0f, h - 18}) c.Fill(Circle(x, y, 2), Hex(0xDCE6FF, 0.7f));
    }
    return c;
}

// The window with the name plate on it: a tag around the name label, level with a name's glyphs
// and centred on a two-character name (the label always starts at the text origin).
Canvas WindowWithPlate() {
    using namespace wnd;
    Canvas c = MessageWindow();
    c.FillPaint(RoundRect(kTagLeft, kTagTop, kTagWidth, kTagHeight, 10), [](float x, float) {
        return Mix(Hex(0x4F6EBB), Hex(0x2D4079), (x - kTagLeft) / kTagWidth);
    });
    c.Fill(
        Subtract(RoundRect(kTagLeft + 2, kTagTop + 2, kTagWidth - 4, kTagHeight - 4, 8),
                 RoundRect(kTagLeft + 3.5f, kTagTop + 3.5f, kTagWidth - 7, kTagHeight - 7, 6.5f)),
        Hex(0xFFFFFF, 0.4f));
    return c;
}

// The highlighted choice's row: a soft light behind the glyphs, fading out above and below them
// (the cell's top is the top of the glyphs) and towards both ends, on the window's own paint. It
// is a glyph high, so on the last row it stays clear of the buttons under it.
void ChoiceCell() {
    constexpr int w = wnd::kCharsPerLine * wnd::kAdvance, h = wnd::kGlyph + 2;
    Canvas c(w, h, Hex(wnd::kBody));
    c.FillPaint(RoundRect(-20, -20, w + 40, h + 40, 1), [&](float x, float y) {
        const float across = std::clamp(std::min(x, w - x) / 120.0f, 0.0f, 1.0f);
        const float up =
            std::cos(1.5707963f * std::clamp((y - h / 2.0f) / (h / 2.0f), -1.0f, 1.0f));
        return Hex(0x4A6CC0, 0.9f * std::sqrt(across) * up * up);
    });
    Save(c, "msgcell1", false);
}

// The name plate and the name cell. The plate picture stands at the window's top-left, kPlateRise
// rows higher. The player draws it over the bare scene when a name first shows and over the window
// when the window is drawn again, so wherever it covers the window it is the window with the tag
// on it, opaque even where the window's own edge is soft.
void NamePlate(const Canvas& window) {
    const Canvas named = WindowWithPlate();
    constexpr int plateW = wnd::kTagLeft + wnd::kTagWidth + 1;
    constexpr int plateH = wnd::kTagTop + wnd::kTagHeight + 1;
    static_assert(plateH <= wnd::kTextY + wnd::kRowPitch, "the tag reaches the second row");
    Canvas plate(plateW, wnd::kPlateRise + plateH);
    for (int y = 0; y < plateH; ++y)
        for (int x = 0; x < plateW; ++x) {
            Rgba p = named.At(x, y);
            if (window.At(x, y).a > 0) p.a = 1;
            plate.Set(x, y + wnd::kPlateRise, p);
        }
    Save(plate, "namewnd1", true);
    // The name cell goes under every label at the text origin, so a new name is drawn on a clean
    // plate: the same pixels, up to four characters wide.
    Canvas cell(4 * wnd::kAdvance, wnd::kGlyph + 2);
    for (int y = 0; y < cell.Height(); ++y)
        for (int x = 0; x < cell.Width(); ++x)
            cell.Set(x, y, named.At(wnd::kTextX + x, wnd::kTextY + y));
    Save(cell, "namecell1", false);
}

// Click icon: a small diamond that bobs; page icon: a snow crystal that turns. Each frame is drawn
// on its own and kept inside its square, level with the glyphs of the row it ends.
void WaitIcons() {
    constexpr int S = 24, F = 8;
    constexpr float cx = 11, cy = wnd::kInk / 2.0f;
    Canvas click(S, S * F), page(S, S * F);
    for (int f = 0; f < F; ++f) {
        Canvas c(S, S), p(S, S);
        const float bob = 2 * std::sin(f * 2 * 3.14159265f / F);
        c.Glow(cx, cy + bob, 8, Hex(0xBFD4FF, 0.6f));
        c.Fill(
            Polygon(
                {{cx, cy + bob - 6}, {cx + 5, cy + bob}, {cx, cy + bob + 6}, {cx - 5, cy + bob}}),
            Hex(0xFFFFFF));
        const float turn = f * 3.14159265f / 3 / F;
        p.Glow(cx, cy, 10, Hex(0xBFD4FF, 0.6f));
        for (int arm = 0; arm < 3; ++arm) {
            const float a = turn + arm * 3.14159265f / 3;
            p.Fill(Stroke({{cx - 8 * std::cos(a), cy - 8 * std::sin(a)},
                           {cx + 8 * std::cos(a), cy + 8 * std::sin(a)}},
                          1.4f),
                   Hex(0xFFFFFF));
        }
        click.Draw(c, 0, f * S);
        page.Draw(p, 0, f * S);
    }
    Save(click, "icon_click", true);
    Save(page, "icon_page", true);
}

// The window, the name plate and the name cell, the choice cell and the wait icons.
void WindowSkin() {
    const Canvas window = MessageWindow();
    Save(window, "wnd1", true);
    NamePlate(window);
    ChoiceCell();
    WaitIcons();
}

// A button of three stacked frames: normal, under the cursor, pressed. The label must fit between
// the rounded ends, or the picture is not made.
void Button(const std::string& name, const std::string& label, int w, int h, int size,
            float spacing) {
    const int labelWidth = Mincho().Measure(label, size, spacing);
    if (labelWidth > w - h) {
        std::fprintf(stderr, "demo_art: the label of %s is %d pixels wide, more than %d\n",
                     name.c_str(), labelWidth, w - h);
        g_ok = false;
        return;
    }
    Canvas c(w, h * 3);
    for (int f = 0; f < 3; ++f) {
        const float top = f * h;
        const Rgba fill = f == 0   ? Hex(0x1A2546, 0.82f)
                          : f == 1 ? Hex(0x3A5CA8, 0.8f)
                                   : Hex(0x24396E, 0.9f);
        c.Fill(RoundRect(1, top + 1, w - 2, h - 2, h / 2.0f - 1), fill, 0, top, w, top + h);
        c.Fill(Subtract(RoundRect(1, top + 1, w - 2, h - 2, h / 2.0f - 1),
                        RoundRect(2.5f, top + 2.5f, w - 5, h - 5, h / 2.0f - 2.5f)),
               Hex(0xDCE6FF, f == 1 ? 0.95f : 0.6f), 0, top, w, top + h);
        const int off = f == 2 ? 1 : 0;
        Mincho().Centred(c, label, w / 2 + off, static_cast<int>(top) + h / 2 + size * 2 / 5 + off,
                         size, Hex(f == 1 ? 0xFFFFFF : 0xE8EEFF), Hex(0x0A1430, 0.0f), 0, spacing);
    }
    Save(c, name, true);
}

// The mask for the mask transition: dark in the middle, so the new picture opens from the centre.
void Mask() {
    Canvas c(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const float d = std::hypot((x - 400) / 400.0f, (y - 300) / 300.0f) / 1.4142f;
            const float wobble = 0.04f * std::sin(std::atan2(y - 300.0f, x - 400.0f) * 6);
            const float v = std::clamp(d + wobble, 0.0f, 1.0f);
            c.Set(x, y, {v, v, v, 1});
        }
    Save(c, "mask_snow", false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_art OUT_DIR\n");
        return 2;
    }
    g_out = argv[1];
    std::filesystem::create_directories(g_out);
    if (!Mincho().Ok() || !Gothic().Ok()) {
        std::fprintf(
            stderr,
            "demo_art: the IPA fonts are missing (fonts-ipafont-gothic, fonts-ipafont-mincho)\n");
        return 1;
    }
    TitleScreen();
    StreetScene();
    StationScene();
    ParkScene();
    Characters();
    Endings();
    Logo();
    WindowSkin();
    Button("btn_start", "はじめから", 220, 48, 24, 3);
    Button("btn_end", "おわる", 220, 48, 24, 3);
    Button("wbtn_log", "ログ", 84, 22, 14, 1);
    Button("wbtn_skip", "スキップ", 84, 22, 14, 1);
    Button("wbtn_qsave", "Qセーブ", 84, 22, 14, 1);
    Button("wbtn_qload", "Qロード", 84, 22, 14, 1);
    Button("wbtn_save", "セーブ", 84, 22, 14, 1);
    Button("wbtn_load", "ロード", 84, 22, 14, 1);
    Button("bl_back", "前へ", 88, 30, 16, 3);
    Button("bl_fwd", "次へ", 88, 30, 16, 3);
    Button("bl_top", "最初", 88, 30, 16, 3);
    Button("bl_btm", "最後", 88, 30, 16, 3);
    Button("bl_exit", "閉じる", 88, 30, 16, 3);
    Mask();
    SaveScreens(Mincho(), Gothic(), Save);
    return g_ok ? 0 : 1;
}
