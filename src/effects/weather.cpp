// Weather particles and the scroll filter: start, motion, fades and tiling.
#include "effects/weather.h"

#include "effects/effect_tables.h"

namespace qor {

// Runs two fading layers over an 800x600 screen: falling particles and a scrolling tiled picture.
// Start and Started set a layer running, while Fall(0) and Stop only mark it as stopping; the Draw
// calls then fade it and switch it off once its opacity is 0. Weather::Draw moves each particle
// with MoveParticle before handing it out, and ScrollFilter::Draw has FilterTiles cut the picture
// into blits.
Particle InitialParticle(int i) {
    Particle p;
    p.big = i < 16 ? 1 : 0;
    p.startX = i < 16 ? 25 + 50 * i : -248 + 16 * i;
    p.startY = i == 0 ? -32 : -(kRandomTable[64 - i] % 600);
    p.sway = kRandomTable[i] % 65;
    p.x = p.startX;
    p.y = p.startY;
    return p;
}

bool MoveParticle(Particle& p, int kind, const ParticleRecord& rec) {
    int reach;  // how far below the screen the particle may fall before it starts again
    if (kind == kWeatherRain) {
        if (p.y > 0) p.x += 24;
        reach = (p.big + 1) * 64;
        p.y += reach;
    } else {
        // -1 while the sway value is 15 or less, +1 from 48 on.
        if (p.y > 0) p.x += static_cast<int>(kSineTable[p.sway] * 0.03125 + 0.5) - 1;
        reach = p.big + 2;
        p.y += reach;
        if (++p.sway > 64) p.sway = 0;
    }
    if (++p.frame > rec.frameCount - 1) p.frame = 0;
    if (p.x >= 800) p.x = p.x - rec.frameWidth - 800;
    if (p.y < 600) return true;
    // The move that crosses 600 lands short of 600 + reach, so the restart comes on the following
    // move and the particle misses two draws: small snow goes 598, 600, 602, then back to its
    // start.
    if (p.y >= 600 + reach) {
        p.x = p.startX;
        p.y = p.startY;
    }
    return false;
}

Weather::Weather() {
    for (int i = 0; i < kParticleCount; ++i) particles[i] = InitialParticle(i);
}

void Weather::Start(int k) {
    // A new kind waits until the old one has faded out; Draw then calls Start again.
    if (state == kWeatherStopping) {
        pendingKind = k;
        return;
    }
    pendingKind = kWeatherNone;
    state = kWeatherRunning;
    kind = k < 0 ? kWeatherPetals : (k > 2 ? kWeatherSnow : k);
    opacity = 255;
    // Each size deals out its frames in turn so that the petals do not animate in step: the 16 big
    // ones take frames 0 to 15.
    int frameOf[2] = {0, 0};  // small, big
    for (Particle& p : particles) {
        const int r = kind * 2 + p.big;
        p.picWidth = pictureWidth[r];
        p.picHeight = pictureHeight[r];
        p.x = p.startX;
        p.y = p.startY;
        int& f = frameOf[p.big];
        p.frame = f;
        if (++f > kParticleRecords[r].frameCount - 1) f = 0;
    }
}

void Weather::Fall(int n) {
    if (n == 0) {
        if (state == kWeatherRunning) state = kWeatherStopping;
    } else if (n >= 1 && n <= 3) {
        Start(n - 1);
    }
}

void Weather::Reset() {
    state = kWeatherOff;
    opacity = 0;
    // Without this the next Draw, finding opacity 0, would start the waiting kind.
    pendingKind = kWeatherNone;
}

void Weather::Draw(
    bool advance, bool effectsOff,
    const std::function<void(const Particle&, const ParticleRecord&, int opacity)>& draw) {
    if (state == kWeatherStopping && advance) {
        // 255 falls to 192, 144, 108 and so on; the cut below 16 ends the fade, which would
        // otherwise stall at 3, whose quarter rounds to 0.
        opacity -= opacity / 4;
        if (opacity < 16) opacity = 0;
    }
    if (opacity == 0) {
        // Off must be set before Start, which would otherwise see the stopping state and only
        // queue the kind again.
        state = kWeatherOff;
        if (pendingKind != kWeatherNone) Start(pendingKind);
    }
    if (state == kWeatherOff || effectsOff) return;
    for (Particle& p : particles) {
        const int r = kind * 2 + p.big;
        const ParticleRecord& rec = kParticleRecords[r];
        if (advance && !MoveParticle(p, kind, rec)) continue;
        if (!hasPicture[r]) continue;
        if (p.x >= -rec.frameWidth && p.y >= -rec.frameHeight) draw(p, rec, opacity);
    }
}

// Two pieces per axis are enough because Draw asks for a picture at least as large as the screen.
// X = 700, W = 1000 gives 300 columns from 700 at screen 0, then 500 from 0 at screen 300.
int FilterTiles(int X, int Y, int W, int H, std::array<BlitRect, 4>& out) {
    struct Piece {
        int src, len, at;
    };
    // Pieces along one axis of a picture of size `size` over a screen of `screen`.
    auto pieces = [](int pos, int size, int screen, Piece(&p)[2]) {
        if (pos < 0) {
            p[0] = {size + pos, -pos, 0};
            p[1] = {0, screen + pos, -pos};
        } else if (size - pos < screen) {
            p[0] = {pos, size - pos, 0};
            p[1] = {0, screen - (size - pos), size - pos};
        } else {
            p[0] = {pos, screen, 0};
            p[1] = {0, 0, 0};
        }
    };
    Piece h[2], v[2];
    pieces(X, W, 800, h);
    pieces(Y, H, 600, v);
    int n = 0;
    for (const Piece& pv : v)
        for (const Piece& ph : h)
            if (ph.len > 0 && pv.len > 0) out[n++] = {ph.at, pv.at, ph.len, pv.len, ph.src, pv.src};
    return n;
}

void ScrollFilter::Started(std::string_view n, int W, int H) {
    state = kWeatherRunning;
    width = W;
    height = H;
    X = W;
    Y = H;
    // Draw turns the filter off at opacity 0, so a first draw without advance needs at least 1 to
    // keep it running.
    opacity = 1;
    name.assign(n.substr(0, 15));
}

void ScrollFilter::Stop() {
    if (state == kWeatherRunning) state = kWeatherStopping;
}

void ScrollFilter::Reset() {
    state = kWeatherOff;
    opacity = 0;
}

void ScrollFilter::Draw(bool advance, bool effectsOff,
                        const std::function<void(const BlitRect&, int opacity)>& draw) {
    if (state == kWeatherOff) return;
    if (advance) {
        if (state == kWeatherRunning) {
            // Goes 1, 64, 111 and settles at 252, where a quarter of the remaining 3 rounds to 0.
            opacity += (255 - opacity) / 4;
            if (opacity > 255) opacity = 255;
            if (opacity < 0) opacity = 0;
        } else {
            opacity -= opacity / 4;
            if (opacity < 16) opacity = 0;
        }
    }
    if (opacity == 0) state = kWeatherOff;
    if (state != kWeatherOff && !effectsOff && width >= 800 && height >= 600) {
        std::array<BlitRect, 4> tiles;
        const int n = FilterTiles(X, Y, width, height, tiles);
        for (int i = 0; i < n; ++i) draw(tiles[i], opacity);
    }
    X += stepX;
    if (X < -800)
        X = width;
    else if (X > width)
        X = -800;
    Y += stepY;
    if (Y < -600)
        Y = height;
    else if (Y > height)
        Y = -600;
}

}  // namespace qor
