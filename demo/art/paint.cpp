// The demo painter: signed-distance shapes, gradients, compositing and FreeType text.
#include "paint.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/png_io.h"

namespace demo {

// The colour is packed as 0xRRGGBB and bits above the lowest 24 are ignored, so alpha can come
// only from a. Hex(0xFF8000) gives r 1, g about 0.502 and b 0.
Rgba Hex(uint32_t rgb, float a) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// t is not clamped: values outside 0 to 1 extrapolate past x or y, so callers keep it in range.
Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    // A good-enough distance: the scaled circle distance, corrected by the local scale.
    return [=](float x, float y) {
        // Scaling the axes turns the ellipse into a unit circle; k is the distance from its
        // centre, 1 on the outline. Dividing k - 1 by the gradient of k turns it back into pixels.
        // With rx 10, ry 5 and a point 20 right of the centre, k is 2, grad 0.1 and the result 10,
        // which is exact on the axes.
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::hypot(nx, ny);
        // At the centre the gradient would be 0/0, so the depth to the nearest side is returned
        // directly.
        if (k < 1e-6f) return -std::min(rx, ry);
        const float gx = nx / rx, gy = ny / ry;
        const float grad = std::hypot(gx, gy) / k;
        return (k - 1) / std::max(grad, 1e-6f);
    };
}

Sdf RoundRect(float x, float y, float w, float h, float radius) {
    // hx and hy are the half sizes of an inner box shrunk by the radius; subtracting the radius at
    // the end grows it back with round corners. This needs a radius of at most half the shorter
    // side.
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - radius, hy = h / 2 - radius;
    return [=](float px, float py) {
        const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term is the distance outside the inner box, the second the negative depth
        // inside it, and one of them is always zero. For a 40 by 20 shape with radius 5, a point
        // 25 right of the centre has qx 10 and qy -5, giving 10 + 0 - 5 = 5.
        return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

static float SegmentDistance(Vec p, Vec a, Vec b) {
    const float vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
    const float len = vx * vx + vy * vy;
    // Clamping t keeps the nearest point on the segment, which also gives strokes their round
    // ends. A segment of zero length counts as the point a.
    const float t = len > 0 ? std::clamp((wx * vx + wy * vy) / len, 0.0f, 1.0f) : 0;
    return std::hypot(wx - vx * t, wy - vy * t);
}

Sdf Polygon(std::vector<Vec> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        const size_t n = pts.size();
        // j trails i and starts at the last point, so the outline closes itself. With no points
        // the loop never runs and d stays huge, which paints nothing.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Vec a = pts[j], b = pts[i];
            d = std::min(d, SegmentDistance({x, y}, a, b));
            // Even-odd test: each edge crossed by a ray to the right flips inside. Comparing both
            // ends with the same strict > counts a shared vertex consistently, and rules out
            // horizontal edges before the division by a.y - b.y.
            if ((b.y > y) != (a.y > y) && x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x)
                inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf Stroke(std::vector<Vec> pts, float halfWidth) {
    return [pts = std::move(pts), halfWidth](float x, float y) {
        // Fewer than two points leave d at this huge value, so nothing is painted.
        float d = 1e9f;
        for (size_t i = 1; i < pts.size(); ++i)
            d = std::min(d, SegmentDistance({x, y}, pts[i - 1], pts[i]));
        return d - halfWidth;
    };
}

// Returns steps + 1 points including both ends; steps must be at least 1, since t divides by it.
std::vector<Vec> Curve(Vec a, Vec c, Vec b, int steps) {
    std::vector<Vec> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1 - t;
        out.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                       u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
    return out;
}

Sdf Union(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
// Negating b swaps its inside and outside, so this intersects a with everything outside b.
// Subtracting a slightly smaller shape from a larger one leaves an outline.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// A negative amount shrinks the shape.
Sdf Grow(Sdf a, float by) {
    return [=](float x, float y) { return a(x, y) - by; };
}

Canvas::Canvas(int w, int h, Rgba fill) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, fill) {}

// Source-over blending with straight, not premultiplied, colours. Pixels outside the canvas are
// dropped here, so the drawing methods may pass positions beyond the edges.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0) return;
    Rgba& d = m_px[static_cast<size_t>(y) * m_w + x];
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    // Dividing by outA undoes the alpha weighting: half-covered white stays white on a clear
    // pixel, and turns opaque black to 0.5 grey. The alpha is stored last because all three
    // channels need the old d.a.
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Canvas::FillPaint(const Sdf& shape, const std::function<Rgba(float, float)>& paint, float left,
                       float top, float right, float bottom) {
    // The box limits the work but also clips: a shape reaching well past it is cut off. The extra
    // pixel on each side leaves room for the soft edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int x1 = std::min(m_w - 1, static_cast<int>(std::min(right, 1e6f)) + 1);
    const int y1 = std::min(m_h - 1, static_cast<int>(std::min(bottom, 1e6f)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The distance at the pixel's centre becomes a ramp one pixel wide: -0.5 or less
            // covers fully, 0 covers half, 0.5 or more not at all.
            const float cov = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (cov > 0) Blend(x, y, paint(px, py), cov);
        }
    }
}

void Canvas::Fill(const Sdf& shape, Rgba c, float left, float top, float right, float bottom) {
    FillPaint(
        shape, [c](float, float) { return c; }, left, top, right, bottom);
}

void Canvas::Glow(float cx, float cy, float r, Rgba c) {
    for (int y = std::max(0, static_cast<int>(cy - r));
         y < std::min(m_h, static_cast<int>(cy + r) + 1); ++y) {
        for (int x = std::max(0, static_cast<int>(cx - r));
             x < std::min(m_w, static_cast<int>(cx + r) + 1); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            // The squared falloff leaves a quarter of the strength at half the radius.
            if (d < 1) Blend(x, y, c, (1 - d) * (1 - d));
        }
    }
}

// Overwrites every pixel, alpha included, so it must come before other drawing. The stops must not
// be empty, must ascend and should begin at 0, since a row above the first stop would extrapolate.
void Canvas::VerticalGradient(const std::vector<std::pair<float, Rgba>>& stops) {
    for (int y = 0; y < m_h; ++y) {
        const float t = static_cast<float>(y) / (m_h - 1);
        Rgba c = stops.front().second;
        for (size_t i = 1; i < stops.size(); ++i) {
            if (t <= stops[i].first) {
                // The first stop at or below the row ends its span; with stops at 0 and 0.5, t
                // 0.25 mixes halfway. The zero-span case takes the later colour.
                const float span = stops[i].first - stops[i - 1].first;
                c = Mix(stops[i - 1].second, stops[i].second,
                        span > 0 ? (t - stops[i - 1].first) / span : 1);
                break;
            }
            c = stops[i].second;
        }
        for (int x = 0; x < m_w; ++x) m_px[static_cast<size_t>(y) * m_w + x] = c;
    }
}

void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.m_h; ++y)
        for (int x = 0; x < src.m_w; ++x) Blend(dx + x, dy + y, src.At(x, y), opacity);
}

void Canvas::BoxBlurAlpha(int radius) {
    for (int pass = 0; pass < 2; ++pass) {
        // A horizontal pass, then a vertical one, together average a square. Results go to a copy
        // so that already blurred values do not feed into their neighbours; only alpha changes.
        std::vector<Rgba> out = m_px;
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                float sum = 0;
                int n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int sx = pass == 0 ? x + k : x, sy = pass == 0 ? y : y + k;
                    // Samples beyond the edge are left out of sum and n alike, so borders do not
                    // fade: with radius 2 the first column averages three samples.
                    if (sx < 0 || sy < 0 || sx >= m_w || sy >= m_h) continue;
                    sum += m_px[static_cast<size_t>(sy) * m_w + sx].a;
                    ++n;
                }
                out[static_cast<size_t>(y) * m_w + x].a = sum / n;
            }
        }
        m_px = std::move(out);
    }
}

std::vector<uint32_t> Canvas::Pixels() const {
    std::vector<uint32_t> out(m_px.size());
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    for (size_t i = 0; i < m_px.size(); ++i) {
        const Rgba& p = m_px[i];
        out[i] = byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
    }
    return out;
}

bool Canvas::Save(const std::string& path, bool withAlpha) const {
    const std::vector<uint32_t> px = Pixels();
    return qor::platform::WritePng(path, px.data(), m_w, m_h, m_w, withAlpha);
}

std::u32string Utf32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        // The unsigned type matters: a negative char would pass the ASCII test. The lead byte's
        // high bits give the length, and the input is taken to be valid UTF-8, as nothing is
        // rejected.
        const unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80)
            cp = c, n = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, n = 3;
        else
            cp = c & 0x07, n = 4;
        // Each further byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042. The size check
        // stops a character cut short at the end from reading past the string.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

Font::Font(const std::string& path) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return;
    m_library = lib;
    FT_Face face;
    // On failure m_face stays null, which Ok() reports, while the library is kept for the
    // destructor to release.
    if (FT_New_Face(lib, path.c_str(), 0, &face)) return;
    m_face = face;
}

Font::~Font() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

int Font::Measure(const std::string& utf8, int size, float spacing) {
    Canvas none(1, 1);
    // Zero alpha makes Text skip the blending and only advance the pen from 0, so measuring and
    // drawing cannot disagree on widths.
    return Text(none, utf8, 0, -100000, size, {0, 0, 0, 0}, spacing);
}

int Font::Text(Canvas& canvas, const std::string& utf8, int x, int y, int size, Rgba c,
               float spacing) {
    auto face = static_cast<FT_Face>(m_face);
    if (!face) return x;
    FT_Set_Pixel_Sizes(face, 0, size);
    float pen = x;
    for (char32_t cp : Utf32(utf8)) {
        // A character that fails to load is skipped without moving the pen. Each load overwrites
        // the face's single glyph slot, so the bitmap must be drawn before the next one.
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction.
        const int gx = static_cast<int>(pen) + g->bitmap_left, gy = y - g->bitmap_top;
        if (c.a > 0) {
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned k = 0; k < g->bitmap.width; ++k)
                    canvas.Blend(gx + k, gy + r, c,
                                 g->bitmap.buffer[r * g->bitmap.pitch + k] / 255.0f);
        }
        // FreeType gives the advance in 64ths of a pixel, so 832 means 13. The pen keeps its
        // fraction, so rounding errors do not add up along the line.
        pen += g->advance.x / 64.0f + spacing;
    }
    // Takes back the spacing added after the last character, which would otherwise shift centred
    // text to the left.
    return static_cast<int>(pen - spacing);
}

void Font::Centred(Canvas& canvas, const std::string& utf8, int cx, int y, int size, Rgba c,
                   Rgba halo, int haloRadius, float spacing) {
    const int x = cx - Measure(utf8, size, spacing) / 2;
    if (haloRadius > 0) {
        // The halo is drawn at full alpha on its own clear layer, blurred, and then laid down once
        // at halo.a, before the text so that the text stays on top. The layer is as large as the
        // canvas, so its cost grows with canvas size and radius.
        Canvas glow(canvas.Width(), canvas.Height());
        Text(glow, utf8, x, y, size, {halo.r, halo.g, halo.b, 1}, spacing);
        glow.BoxBlurAlpha(haloRadius);
        canvas.Draw(glow, 0, 0, halo.a);
    }
    Text(canvas, utf8, x, y, size, c, spacing);
}

}  // namespace demo
