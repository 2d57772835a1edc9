// A small anti-aliased painter for the demo's pictures: shapes by signed distance, gradients, and
// Japanese text through FreeType.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace demo {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(uint32_t rgb, float a = 1);
Rgba Mix(Rgba x, Rgba y, float t);

struct Vec {
    float x = 0, y = 0;
};

// Signed distance from a point to a shape: negative inside.
using Sdf = std::function<float(float x, float y)>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x, float y, float w, float h, float radius);
Sdf Polygon(std::vector<Vec> points);
// A stroked open polyline of the given half width.
Sdf Stroke(std::vector<Vec> points, float halfWidth);
// Points along a quadratic curve, for strokes and outlines.
std::vector<Vec> Curve(Vec a, Vec control, Vec b, int steps = 16);
Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);

class Canvas {
  public:
    Canvas(int w, int h, Rgba fill = {0, 0, 0, 0});
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    void Blend(int x, int y, Rgba c, float coverage);
    Rgba At(int x, int y) const { return m_px[static_cast<size_t>(y) * m_w + x]; }
    void Set(int x, int y, Rgba c) { m_px[static_cast<size_t>(y) * m_w + x] = c; }

    // Fills the shape; the paint may vary over the picture.
    void Fill(const Sdf& shape, Rgba c, float left = -1e9f, float top = -1e9f, float right = 1e9f,
              float bottom = 1e9f);
    void FillPaint(const Sdf& shape, const std::function<Rgba(float x, float y)>& paint,
                   float left = -1e9f, float top = -1e9f, float right = 1e9f, float bottom = 1e9f);
    // A soft round light: full colour at the centre fading to nothing at the radius.
    void Glow(float cx, float cy, float r, Rgba c);
    void VerticalGradient(const std::vector<std::pair<float, Rgba>>& stops);
    void Draw(const Canvas& src, int dx, int dy, float opacity = 1);
    void BoxBlurAlpha(int radius);

    // Pixels as 0xAARRGGBB for the PNG writer.
    std::vector<uint32_t> Pixels() const;
    bool Save(const std::string& path, bool withAlpha) const;

  private:
    int m_w, m_h;
    std::vector<Rgba> m_px;
};

// Japanese text with the IPA fonts.
class Font {
  public:
    explicit Font(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool Ok() const { return m_face != nullptr; }
    // Width in pixels of a UTF-8 text at the size, with the spacing between characters.
    int Measure(const std::string& utf8, int size, float spacing = 0);
    // Draws the text with its baseline at y; returns the pen's end x.
    int Text(Canvas& canvas, const std::string& utf8, int x, int y, int size, Rgba c,
             float spacing = 0);
    // Centred text with a soft shadow or glow beneath it.
    void Centred(Canvas& canvas, const std::string& utf8, int cx, int y, int size, Rgba c,
                 Rgba halo, int haloRadius, float spacing = 0);

  private:
    void* m_library = nullptr;
    void* m_face = nullptr;
};

std::u32string Utf32(const std::string& utf8);
// A deterministic pseudo-random sequence for scattering stars, snow and windows.
class Rng {
  public:
    explicit Rng(uint32_t seed) : m_x(seed) {}
    float Next() {
        m_x = m_x * 1664525u + 1013904223u;
        return static_cast<float>(m_x >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }

  private:
    uint32_t m_x;
};

}  // namespace demo
