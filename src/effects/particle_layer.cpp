// The particle pictures and drawing the weather and the scroll filter with clipped blends.
#include "effects/particle_layer.h"

#include <algorithm>
#include <cmath>

#include "graphics/blit.h"
#include "graphics/picture.h"
#include "graphics/picture_writer.h"

namespace qor {

namespace {

// Points outside the picture or with no opacity are ignored, so the shapes need no clipping of
// their own. Where points overlap, the higher alpha wins and a tie keeps the earlier colour. An
// opacity of 0.5 is stored as alpha 128, in the top byte above red, green and blue.
void Put(RgbaImage& out, int x, int y, int b, int g, int r, double a) {
    if (x < 0 || y < 0 || x >= out.width || y >= out.height || a <= 0) return;
    uint32_t& p = out.pixels[static_cast<size_t>(y) * out.width + x];
    const uint32_t alpha = std::clamp(static_cast<int>(a * 255 + 0.5), 0, 255);
    if (alpha <= p >> 24) return;
    p = (alpha << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
        static_cast<uint32_t>(b);
}

// A soft disc: opaque core, fading edge.
void Flake(RgbaImage& out, int size) {
    // The size must be above 2, or the radius is not positive. Size 8 gives centre 3.5 and radius
    // 3.
    const double c = (size - 1) / 2.0, radius = size / 2.0 - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / radius;
            // The factor 1.6 keeps the disc opaque out to d = 0.375, from where it fades to
            // nothing at d = 1.
            Put(out, x, y, 255, 250, 245, d >= 1 ? 0 : std::min(1.0, (1 - d) * 1.6));
        }
}

// A thin streak slanted as the drops fall (24 across for 64 down), brightest at its head.
void Streak(RgbaImage& out, int w, int h) {
    const double slope = 24.0 / 64.0;
    const double len = h - 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The slope cancels out: the centre line runs from column 1 in row 1 to column w - 2
            // in the last row, whatever the frame's proportions. The fallback to 1 avoids dividing
            // by zero when h is 2.
            const double cx = 1 + (y - 1) * slope * (w - 3) / (len * slope > 0 ? len * slope : 1);
            const double dist = std::abs(x - cx);
            if (dist > 1.5) continue;
            const double along = static_cast<double>(y) / h;  // tail at the top, head at the bottom
            // Opacity falls to zero 1.5 pixels from the line; on the line it rises from 0.2 at the
            // top to nearly 0.8 at the bottom.
            Put(out, x, y, 255, 235, 215, (1.5 - dist) / 1.5 * (0.2 + 0.6 * along));
        }
}

// A petal: a pointed ellipse, turned by the frame's angle and narrowed as it tumbles.
void Petal(RgbaImage& out, int size, int frames) {
    for (int f = 0; f < frames; ++f) {
        const double turn = 2 * M_PI * f / frames;
        // The width factor is 1 in frame 0 and falls to 0.35 at half a turn, where the petal is
        // seen nearly edge-on.
        const double tumble = 0.35 + 0.65 * std::abs(std::cos(turn / 2));
        const double c = (size - 1) / 2.0, a = size * 0.46, b = size * 0.26 * tumble;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double dx = x - c, dy = y - c;
                // The pixel's offset is turned into the petal's own axes: u runs along its length,
                // v across it.
                const double u = dx * std::cos(turn) + dy * std::sin(turn);
                const double v = -dx * std::sin(turn) + dy * std::cos(turn);
                // The half-width goes from 1.35 b at u = -a to 0.65 b at u = a. Within the square
                // u / a stays below about 1.54, so the width never reaches zero.
                const double width = b * (1 - 0.35 * (u / a));  // rounder at one end
                const double e = (u / a) * (u / a) + (v / width) * (v / width);
                if (e >= 1) continue;
                const double shade = 0.8 + 0.2 * (u / a);
                // Frames are stacked downwards, frame 2 of size 16 starting at row 32. Draw steps
                // by the record's frameHeight, so petal frames must be square.
                Put(out, x, f * size + y, static_cast<int>(205 * shade),
                    static_cast<int>(170 * shade), 250, std::min(1.0, (1 - e) * 2.5));
            }
    }
}

}  // namespace

RgbaImage DrawParticleImage(int record) {
    RgbaImage out;
    if (record < 0 || record >= 6) return out;
    const ParticleRecord& r = kParticleRecords[record];
    out.width = r.frameWidth;
    out.height = r.frameHeight * r.frameCount;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    // Records come in pairs per kind, matching the kind * 2 + big index in Draw. Flake and Streak
    // draw one frame at the top; only Petal fills frameCount frames.
    switch (record / 2) {
        case kWeatherSnow:
            Flake(out, r.frameWidth);
            break;
        case kWeatherRain:
            Streak(out, r.frameWidth, r.frameHeight);
            break;
        default:
            Petal(out, r.frameWidth, r.frameCount);
            break;
    }
    return out;
}

std::vector<uint8_t> ParticlePictureFile(int record) {
    return EncodePicture(kKindRunLength, DrawParticleImage(record)).file;
}

int ParticleLayer::CreateWeather() {
    for (int r = 0; r < 6; ++r) {
        CBuffer pic;
        if (!DecodeRunLengthPicture(ParticlePictureFile(r), pic, m_vectorFlag)) return r;
        SetPicture(r, std::move(pic));
    }
    return -1;
}

void ParticleLayer::SetPicture(int record, CBuffer picture) {
    if (record < 0 || record >= 6) return;
    // The sizes must be read before the picture is moved away below.
    weather.hasPicture[record] = !picture.Empty();
    weather.pictureWidth[record] = picture.Width();
    weather.pictureHeight[record] = picture.Height();
    m_pictures[record] = std::move(picture);
}

// With 0 the filter is told to stop and the steps given are ignored. With 1 it starts anew with
// its picture. Other values change only the steps and keep the present picture.
void ParticleLayer::Filter(int n, std::string_view name, int sx, int sy, const FilterLoader& load) {
    if (n == 0) {
        filter.Stop();
        return;
    }
    filter.stepX = sx;
    filter.stepY = sy;
    if (n != 1) return;
    m_pcPixFr.Release();
    CBuffer pic;
    // A missing loader or a failed load leaves an empty buffer, even if the loader had partly
    // filled it, and StartScrollFilter then resets the filter.
    if (!load || !load(name, pic)) pic.Release();
    StartScrollFilter(name, std::move(pic));
}

void ParticleLayer::StartScrollFilter(std::string_view name, CBuffer picture) {
    m_pcPixFr = std::move(picture);
    if (m_pcPixFr.Empty()) {
        filter.Reset();
        return;
    }
    filter.Started(name, m_pcPixFr.Width(), m_pcPixFr.Height());
}

void ParticleLayer::Reset() {
    weather.Reset();
    filter.Reset();
}

ParticleLayer::Saved ParticleLayer::Save() const {
    // The values are in the order of Saved's fields, which must be kept when a field is added.
    return {weather.state, weather.kind, filter.state, filter.name, filter.stepX, filter.stepY};
}

void ParticleLayer::Restore(const Saved& s, const FilterLoader& load) {
    if (s.weatherState == kWeatherRunning) {
        weather.Start(s.weatherKind);
    } else if (s.weatherState == kWeatherStopping) {
        // This acts on whatever weather the layer has at the moment; the saved kind is not used.
        weather.Fall(0);
    } else {
        weather.Reset();
    }
    if (s.filterState == kWeatherRunning) {
        Filter(1, s.filterName, s.stepX, s.stepY, load);
    } else if (s.filterState == kWeatherStopping) {
        filter.Stop();
    } else {
        filter.Reset();
    }
    // The steps are set last so that the saved values hold whatever the branch above did,
    // including a filter whose picture failed to load.
    filter.stepX = s.stepX;
    filter.stepY = s.stepY;
}

void ParticleLayer::Draw(const CBuffer& target, bool advance) {
    if (!Active()) return;
    const bool off = EffectsOff();
    weather.Draw(advance, off, [&](const Particle& p, const ParticleRecord& rec, int opacity) {
        const CBuffer& pic = m_pictures[weather.kind * 2 + p.big];
        BlitRect r{
            p.x, p.y, rec.frameWidth, rec.frameHeight, rec.sx, rec.sy + p.frame * rec.frameHeight};
        // The frame's own rows only: a frame cut by the screen edge must not show its neighbour.
        CBuffer frame = CBuffer::View(pic.Row(r.sy) + r.sx * 4, rec.frameWidth, rec.frameHeight,
                                      pic.Pitch(), pic.VectorFlag());
        // The view already includes the source offset; keeping it in r would apply it twice.
        r.sx = r.sy = 0;
        AlphaOpacityBlend(target, frame, r, opacity);
    });
    filter.Draw(advance, off, [&](const BlitRect& tile, int opacity) {
        AlphaOpacityBlend(target, m_pcPixFr, tile, opacity);
    });
}

}  // namespace qor
