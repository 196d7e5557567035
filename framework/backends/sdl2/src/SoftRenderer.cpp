// The desktop's drawing on the CPU (see SoftRenderer.h).
//
//   [pixels]    packed RGBA words: lerp, tint, the blends
//   [spans]     one row of a triangle: a solid colour, a picture at its own size, a sampled picture
//   [triangles] GL's fill rule in 8-bit fixed point, the texel mapping of a triangle
//   [frame]     drawFrame: skip when unchanged, the damage boxes, bands, commands
#include "fw/sdl2/SoftRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "fw/Log.h"
#include "fw/gles2/Batches.h"

namespace fw::sdl2 {

namespace {

// ----- [pixels]
// A pixel is one 32-bit word holding the bytes R, G, B, A in memory order (little endian: R lowest).

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kEvenBytes = 0x00FF00FFu;

uint32_t pack(Color4B c) {
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}
uint32_t channel(uint32_t p, int i) { return (p >> (8 * i)) & 0xFFu; }
// a * b / 255, rounded, for bytes.
uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t v = a * b + 128;
    return (v + (v >> 8)) >> 8;
}

// a towards b by f / 256 (f below 256), all four bytes at once in two lanes.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & kEvenBytes) * g + (b & kEvenBytes) * f) >> 8) & kEvenBytes;
    const uint32_t ga = ((((a >> 8) & kEvenBytes) * g + ((b >> 8) & kEvenBytes) * f) >> 8) & kEvenBytes;
    return rb | (ga << 8);
}

inline uint32_t tinted(uint32_t p, uint32_t tint) {
    return mul255(channel(p, 0), channel(tint, 0)) | (mul255(channel(p, 1), channel(tint, 1)) << 8) |
           (mul255(channel(p, 2), channel(tint, 2)) << 16) | (mul255(channel(p, 3), channel(tint, 3)) << 24);
}

// The blends: dst is opaque, and stays so.
struct BlendOver {  // source alpha, one minus source alpha: the usual picture over what is there
    uint32_t operator()(uint32_t dst, uint32_t src) const {
        const uint32_t a = src >> 24;
        if (a == 0) return dst;
        if (a == 255) return src;
        const uint32_t w = a + (a >> 7), k = 256 - w;
        const uint32_t rb = (((src & kEvenBytes) * w + (dst & kEvenBytes) * k) >> 8) & kEvenBytes;
        const uint32_t g = ((((src >> 8) & 0xFFu) * w + ((dst >> 8) & 0xFFu) * k) >> 8) & 0xFFu;
        return rb | (g << 8) | kOpaque;
    }
};
struct BlendAdd {  // source alpha, one: light added
    uint32_t operator()(uint32_t dst, uint32_t src) const {
        const uint32_t a = src >> 24;
        if (a == 0) return dst;
        uint32_t out = kOpaque;
        for (int i = 0; i < 3; ++i) out |= std::min(255u, channel(dst, i) + mul255(channel(src, i), a)) << (8 * i);
        return out;
    }
};
struct BlendGeneral {  // any pair of factors, a channel at a time
    int src, dst;
    static uint32_t factor(int f, uint32_t s, uint32_t sa, uint32_t d) {
        switch (f) {
            case kBlendZero: return 0;
            case kBlendOne: return 255;
            case kBlendSrcColor: return s;
            case kBlendOneMinusSrcColor: return 255 - s;
            case kBlendSrcAlpha: return sa;
            case kBlendOneMinusSrcAlpha: return 255 - sa;
            case kBlendDstAlpha: return 255;  // the picture is opaque
            case kBlendOneMinusDstAlpha: return 0;
            case kBlendDstColor: return d;
            case kBlendOneMinusDstColor: return 255 - d;
            default: return f == 0 ? 0 : 255;
        }
    }
    uint32_t operator()(uint32_t dstPixel, uint32_t srcPixel) const {
        const uint32_t sa = srcPixel >> 24;
        uint32_t out = kOpaque;
        for (int i = 0; i < 3; ++i) {
            const uint32_t s = channel(srcPixel, i), d = channel(dstPixel, i);
            const uint32_t v = mul255(s, factor(src, s, sa, d)) + mul255(d, factor(dst, s, sa, d));
            out |= std::min(255u, v) << (8 * i);
        }
        return out;
    }
};

// ----- [spans]

struct Texels {
    const uint32_t* px = nullptr;
    int width = 0, height = 0;
};

// Where a row of a triangle samples its picture: texel coordinates in 16.16 fixed point at the first
// pixel's centre (already less half a texel, as bilinear filtering counts), and their steps a pixel.
struct SpanMapping {
    int64_t s, t, ds, dt;
};

inline int clampIndex(int64_t v, int size) { return int(std::clamp<int64_t>(v, 0, size - 1)); }

inline uint32_t sampleBilinear(const Texels& tex, int64_t s, int64_t t) {
    const int64_t sx = s >> 16, ty = t >> 16;
    const uint32_t fx = uint32_t(s >> 8) & 0xFFu, fy = uint32_t(t >> 8) & 0xFFu;
    const int x0 = clampIndex(sx, tex.width), x1 = clampIndex(sx + 1, tex.width);
    const int y0 = clampIndex(ty, tex.height), y1 = clampIndex(ty + 1, tex.height);
    const uint32_t* r0 = tex.px + size_t(y0) * size_t(tex.width);
    const uint32_t* r1 = tex.px + size_t(y1) * size_t(tex.width);
    return lerp(lerp(r0[x0], r0[x1], fx), lerp(r1[x0], r1[x1], fx), fy);
}

template <class Blend>
void spanSolid(uint32_t* d, int n, uint32_t color, Blend blend) {
    for (int i = 0; i < n; ++i) d[i] = blend(d[i], color);
}

// A picture at its own size on whole pixels: texel (tx + i, ty) for the span's pixel i.
template <class Blend, bool Tint>
void spanCopy(uint32_t* d, int n, const Texels& tex, int64_t tx, int64_t ty, uint32_t tint, Blend blend) {
    const uint32_t* row = tex.px + size_t(clampIndex(ty, tex.height)) * size_t(tex.width);
    int i = 0;
    // Texels left of the picture repeat its edge, as clamping does; then the inside, then the right.
    for (; i < n && tx + i < 0; ++i) d[i] = blend(d[i], Tint ? tinted(row[0], tint) : row[0]);
    const int inside = int(std::clamp<int64_t>(tex.width - (tx + i), 0, n - i));
    if (inside > 0) {
        const uint32_t* src = row + (tx + i);
        for (int k = 0; k < inside; ++k, ++i) d[i] = blend(d[i], Tint ? tinted(src[k], tint) : src[k]);
    }
    for (; i < n; ++i) d[i] = blend(d[i], Tint ? tinted(row[tex.width - 1], tint) : row[tex.width - 1]);
}

template <class Blend, bool Tint>
void spanSampled(uint32_t* d, int n, const Texels& tex, SpanMapping m, uint32_t tint, Blend blend) {
    for (int i = 0; i < n; ++i, m.s += m.ds, m.t += m.dt) {
        const uint32_t p = sampleBilinear(tex, m.s, m.t);
        d[i] = blend(d[i], Tint ? tinted(p, tint) : p);
    }
}

// ----- [triangles]

constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t(1) << kSubBits;

struct Corner {
    int64_t x, y;  // 8-bit fixed point, picture pixels (y down)
    double s, t;   // texel coordinates less half a texel
};

int64_t floorDiv(int64_t a, int64_t d) {  // d > 0
    int64_t q = a / d;
    return (a % d != 0 && a < 0) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t d) { return -floorDiv(-a, d); }

// One edge's say over a row: the pixels x with M - D x >= need are inside.
struct EdgeRow {
    int64_t dx, dy;  // b - a
    int64_t ax, ay;
    int64_t need;  // 0 for an edge that owns its pixels (top or left), 1 otherwise
    // Narrows [lo, hi] to this edge's side in the row whose centre is py.
    void clip(int64_t py, int64_t& lo, int64_t& hi) const {
        const int64_t m = dx * (py - ay) - dy * (kSub / 2 - ax);
        const int64_t d = dy * kSub;
        if (d == 0) {
            if (m < need) hi = lo - 1;
        } else if (d > 0) {
            hi = std::min(hi, floorDiv(m - need, d));
        } else {
            lo = std::max(lo, ceilDiv(need - m, -d));
        }
    }
};

EdgeRow edgeOf(const Corner& a, const Corner& b) {
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool owns = (dy == 0 && dx > 0) || dy < 0;
    return EdgeRow{dx, dy, a.x, a.y, owns ? 0 : 1};
}

// What a triangle draws with: the picture (or none), the tint, the blend.
struct Paint {
    Texels tex;
    bool textured = false;
    uint32_t tint = 0xFFFFFFFFu;
    int blendSrc = kBlendSrcAlpha, blendDst = kBlendOneMinusSrcAlpha;
};

template <class Blend>
void fillTriangleWith(uint32_t* canvas, int pitch, const Corner* v, const SoftRenderer::Box& clip, const Paint& paint,
                      Blend blend) {
    const EdgeRow e0 = edgeOf(v[1], v[2]), e1 = edgeOf(v[2], v[0]), e2 = edgeOf(v[0], v[1]);
    const int64_t minY = std::max<int64_t>(clip.y0, std::min({v[0].y, v[1].y, v[2].y}) >> kSubBits);
    const int64_t maxY = std::min<int64_t>(clip.y1 - 1, std::max({v[0].y, v[1].y, v[2].y}) >> kSubBits);
    const int64_t minX = std::max<int64_t>(clip.x0, std::min({v[0].x, v[1].x, v[2].x}) >> kSubBits);
    const int64_t maxX = std::min<int64_t>(clip.x1 - 1, std::max({v[0].x, v[1].x, v[2].x}) >> kSubBits);
    if (minY > maxY || minX > maxX) return;

    // The texel coordinates as a plane over the picture's pixels: s = as x + bs y + cs (and t alike).
    double as = 0, bs = 0, cs = 0, at = 0, bt = 0, ct = 0;
    bool copy = false;
    int64_t copyDx = 0, copyDy = 0;
    if (paint.textured) {
        const double x0 = double(v[0].x) / kSub, y0 = double(v[0].y) / kSub;
        const double x1 = double(v[1].x) / kSub - x0, y1 = double(v[1].y) / kSub - y0;
        const double x2 = double(v[2].x) / kSub - x0, y2 = double(v[2].y) / kSub - y0;
        const double det = x1 * y2 - x2 * y1;
        if (det == 0) return;
        const double s1 = v[1].s - v[0].s, s2 = v[2].s - v[0].s, t1 = v[1].t - v[0].t, t2 = v[2].t - v[0].t;
        as = (s1 * y2 - s2 * y1) / det;
        bs = (s2 * x1 - s1 * x2) / det;
        at = (t1 * y2 - t2 * y1) / det;
        bt = (t2 * x1 - t1 * x2) / det;
        cs = v[0].s - as * x0 - bs * y0;
        ct = v[0].t - at * x0 - bt * y0;
        // A picture at its own size, upright, on whole texels: every pixel is one texel, copied.
        constexpr double kExact = 1e-5, kWhole = 1.0 / 512;
        if (std::fabs(as - 1) < kExact && std::fabs(bs) < kExact && std::fabs(at) < kExact &&
            std::fabs(bt - 1) < kExact) {
            const double offS = cs + 0.5, offT = ct + 0.5;  // texel at a pixel's centre, less the pixel
            const double roundS = std::round(offS), roundT = std::round(offT);
            if (std::fabs(offS - roundS) < kWhole && std::fabs(offT - roundT) < kWhole && std::fabs(roundS) < 1e9 &&
                std::fabs(roundT) < 1e9) {
                copy = true;
                copyDx = int64_t(roundS);
                copyDy = int64_t(roundT);
            }
        }
    }
    const bool tint = paint.tint != 0xFFFFFFFFu;
    constexpr double kFix = 65536.0, kLimit = 1e15;
    for (int64_t y = minY; y <= maxY; ++y) {
        const int64_t py = (y << kSubBits) + kSub / 2;
        int64_t lo = minX, hi = maxX;
        e0.clip(py, lo, hi);
        e1.clip(py, lo, hi);
        e2.clip(py, lo, hi);
        if (lo > hi) continue;
        uint32_t* d = canvas + size_t(y) * size_t(pitch) + size_t(lo);
        const int n = int(hi - lo + 1);
        if (!paint.textured) {
            spanSolid(d, n, paint.tint, blend);
        } else if (copy) {
            if (tint)
                spanCopy<Blend, true>(d, n, paint.tex, lo + copyDx, y + copyDy, paint.tint, blend);
            else
                spanCopy<Blend, false>(d, n, paint.tex, lo + copyDx, y + copyDy, paint.tint, blend);
        } else {
            const double cx = double(lo) + 0.5, cy = double(y) + 0.5;
            auto fixed = [&](double value) { return int64_t(std::clamp(value * kFix, -kLimit, kLimit)); };
            const SpanMapping m{fixed(as * cx + bs * cy + cs), fixed(at * cx + bt * cy + ct), fixed(as), fixed(at)};
            if (tint)
                spanSampled<Blend, true>(d, n, paint.tex, m, paint.tint, blend);
            else
                spanSampled<Blend, false>(d, n, paint.tex, m, paint.tint, blend);
        }
    }
}

void fillTriangle(uint32_t* canvas, int pitch, Corner a, Corner b, Corner c, const SoftRenderer::Box& clip,
                  const Paint& paint) {
    Corner v[3] = {a, b, c};
    const int64_t area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
    if (area == 0) return;
    if (area < 0) std::swap(v[1], v[2]);
    if (paint.blendSrc == kBlendSrcAlpha && paint.blendDst == kBlendOneMinusSrcAlpha)
        fillTriangleWith(canvas, pitch, v, clip, paint, BlendOver{});
    else if (paint.blendSrc == kBlendSrcAlpha && paint.blendDst == kBlendOne)
        fillTriangleWith(canvas, pitch, v, clip, paint, BlendAdd{});
    else
        fillTriangleWith(canvas, pitch, v, clip, paint, BlendGeneral{paint.blendSrc, paint.blendDst});
}

// A blend factor no renderer knows is drawn as ordinary alpha blending, with one log line per value.
int checkedFactor(int f, int fallback) {
    if (isBlendFactor(f)) return f;
    static std::set<int> reported;
    if (reported.insert(f).second) fw::warn("pixels: unknown blend factor %d, drawn as alpha blending", f);
    return fallback;
}

constexpr uint64_t kEvictAfterFrames = 600;  // ten seconds of frames without the texture
constexpr uint64_t kEvictEveryFrames = 120;

}  // namespace

// ----- [frame]

SoftRenderer::SoftRenderer() { setFit(m_fit); }
SoftRenderer::~SoftRenderer() = default;

void SoftRenderer::setFit(const Viewport& fit) {
    const size_t pixels = size_t(std::max(fit.surfaceWidth, 1)) * size_t(std::max(fit.surfaceHeight, 1));
    if (fit == m_fit && m_canvas.size() == pixels) return;
    m_fit = fit;
    m_fit.surfaceWidth = std::max(fit.surfaceWidth, 1);
    m_fit.surfaceHeight = std::max(fit.surfaceHeight, 1);
    m_canvas.assign(pixels, pack(m_band) | kOpaque);
    m_dirty = true;
}

void SoftRenderer::setClearColor(Color4B color) {
    if (color == m_clear) return;
    m_clear = color;
    m_dirty = true;
}

void SoftRenderer::setBandColor(Color4B color) {
    if (color == m_band) return;
    m_band = color;
    m_dirty = true;
}

void SoftRenderer::fillBox(const Box& b, uint32_t color) {
    for (int y = b.y0; y < b.y1; ++y)
        std::fill_n(m_canvas.begin() + long(size_t(y) * size_t(m_fit.surfaceWidth) + size_t(b.x0)), b.x1 - b.x0, color);
}

// The bands in their colour, and a rim two pixels wide and a little lighter around the design area.
void SoftRenderer::drawBands() {
    if (!m_fit.hasBands()) return;
    constexpr int kRim = 2;
    auto lighter = [](uint8_t c) { return uint8_t(std::min(255, c + 24)); };
    fillBox(Box{0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight}, pack(m_band) | kOpaque);
    const PixelRect& r = m_fit.rect;
    const Box rim{std::max(0, r.x - kRim), std::max(0, r.y - kRim), std::min(m_fit.surfaceWidth, r.x + r.width + kRim),
                  std::min(m_fit.surfaceHeight, r.y + r.height + kRim)};
    fillBox(rim, pack(Color4B(lighter(m_band.r), lighter(m_band.g), lighter(m_band.b), 255)));
}

const uint32_t* SoftRenderer::texelsOf(const Texture& texture) {
    Held& held = m_textures[texture.id()];
    if (!held.texture) held.texture.reset(const_cast<Texture*>(&texture));
    held.lastUsed = m_frameCounter;
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (texture.width() <= 0 || texture.height() <= 0 ||
        pixels.size() < size_t(texture.width()) * size_t(texture.height()) * 4)
        return nullptr;  // a picture that can no longer be decoded is not drawn (its file said why)
    return reinterpret_cast<const uint32_t*>(pixels.data());
}

void SoftRenderer::drawCommand(const DrawCommand& c, const Box& clip) {
    Paint paint;
    paint.tint = pack(c.color);
    paint.blendSrc = checkedFactor(c.blendSrc, kBlendSrcAlpha);
    paint.blendDst = checkedFactor(c.blendDst, kBlendOneMinusSrcAlpha);
    if (c.texture) {
        paint.tex.px = texelsOf(*c.texture);
        if (!paint.tex.px) return;
        paint.tex.width = c.texture->width();
        paint.tex.height = c.texture->height();
        paint.textured = true;
    }
    const PixelRect& r = m_fit.rect;
    const double sx = double(r.width) / m_fit.design.width, sy = double(r.height) / m_fit.design.height;
    // Corners far outside the picture are held back so the fixed-point products cannot overflow.
    constexpr double kLimit = 1.0e6;
    Corner v[4];
    for (int i = 0; i < 4; ++i) {
        const double x = r.x + double(c.corners[i].x) * sx;
        const double y = r.y + (double(m_fit.design.height) - double(c.corners[i].y)) * sy;
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        v[i].x = std::llround(std::clamp(x, -kLimit, kLimit) * kSub);
        v[i].y = std::llround(std::clamp(y, -kLimit, kLimit) * kSub);
        v[i].s = double(c.uvs[i].x) * paint.tex.width - 0.5;
        v[i].t = double(c.uvs[i].y) * paint.tex.height - 0.5;
    }
    uint32_t* canvas = m_canvas.data();
    fillTriangle(canvas, m_fit.surfaceWidth, v[0], v[1], v[2], clip, paint);
    fillTriangle(canvas, m_fit.surfaceWidth, v[0], v[2], v[3], clip, paint);
}

void SoftRenderer::drawFrame(const DrawList& list) {
    m_frameDrawn = false;
    if (!m_dirty && list == m_lastList) return;
    ++m_frameCounter;
    const PixelRect& area = m_fit.rect;
    const Box design{std::max(0, area.x), std::max(0, area.y), std::min(m_fit.surfaceWidth, area.x + area.width),
                     std::min(m_fit.surfaceHeight, area.y + area.height)};
    const double areaPixels = double(area.width) * double(area.height);
    const float sx = float(area.width) / m_fit.design.width, sy = float(area.height) / m_fit.design.height;
    const float designH = m_fit.design.height;

    // The boxes to draw again, in the picture's pixels (a pixel wider on each side for rounding).
    std::vector<Box> boxes;
    bool whole = m_dirty;
    if (!whole) {
        double covered = 0;
        for (const Rect& r : gles2::damageBetween(m_lastList, list)) {
            Box b{area.x + int(std::floor(r.minX() * sx)) - 1, area.y + int(std::floor((designH - r.maxY()) * sy)) - 1,
                  area.x + int(std::ceil(r.maxX() * sx)) + 1, area.y + int(std::ceil((designH - r.minY()) * sy)) + 1};
            b = Box{std::max(b.x0, design.x0), std::max(b.y0, design.y0), std::min(b.x1, design.x1),
                    std::min(b.y1, design.y1)};
            if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;  // off the picture
            boxes.push_back(b);
            covered += double(b.x1 - b.x0) * double(b.y1 - b.y0);
        }
        if (covered > 0.6 * areaPixels) boxes = {design};
    } else {
        boxes = {design};
    }

    m_changed.clear();
    if (m_dirty) {
        drawBands();
        m_changed.push_back(PixelRect{0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight});
    }
    const uint32_t clear = pack(m_clear) | kOpaque;
    double redrawn = 0;
    for (const Box& b : boxes) {
        if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
        fillBox(b, clear);
        const bool all = b.x0 == design.x0 && b.y0 == design.y0 && b.x1 == design.x1 && b.y1 == design.y1;
        if (!all) {
            // A box is drawn with only the commands that reach it (widened by a pixel for rounding).
            gles2::commandsWithin(list,
                                  Rect(float(b.x0 - 1 - area.x) / sx, designH - float(b.y1 + 1 - area.y) / sy,
                                       float(b.x1 - b.x0 + 2) / sx, float(b.y1 - b.y0 + 2) / sy),
                                  m_boxList);
        }
        for (const DrawCommand& c : (all ? list : m_boxList).commands()) drawCommand(c, b);
        redrawn += double(b.x1 - b.x0) * double(b.y1 - b.y0);
        if (!m_dirty) m_changed.push_back(PixelRect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    }
    m_redrawnShare = areaPixels > 0 ? float(std::min(1.0, redrawn / areaPixels)) : 0.f;

    if (&list != &m_lastList) m_lastList = list;
    if (m_frameCounter % kEvictEveryFrames == 0) evictUnused();
    m_dirty = false;
    m_frameDrawn = true;
    ++m_framesDrawn;
}

void SoftRenderer::evictUnused() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.lastUsed + kEvictAfterFrames < m_frameCounter) {
            it->second.texture->releasePixels();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool SoftRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = m_fit.surfaceWidth;
    height = m_fit.surfaceHeight;
    rgba.resize(m_canvas.size() * 4);
    std::memcpy(rgba.data(), m_canvas.data(), rgba.size());
    return m_framesDrawn > 0;
}

}  // namespace fw::sdl2
