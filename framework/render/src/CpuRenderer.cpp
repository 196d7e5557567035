// The CPU rasteriser (see CpuRenderer.h).
//
//   [pixels]    packed RGBA words: lerp, tint, the blends
//   [spans]     one row of a triangle: a solid colour, a picture at its own size, a sampled picture
//   [triangles] GL's fill rule in 8-bit fixed point, the texel mapping of a triangle
//   [commands]  a command prepared on the drawing thread, drawn clipped on any
//   [frame]     drawFrame: the frame plan's boxes, bands, the bands of rows on the pool's threads
//   [cover]     a plain colour over the whole design area (a fade) blended over the picture kept beneath
#include "fw/render/CpuRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <thread>

#include "BandWorkers.h"

namespace fw::render {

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
            default: return 0;  // never: drawnBlendFactor gives only the factors above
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

// Rows of pixels at once: SSE2 (every x86-64 has it) does two pixels per register in 16-bit lanes, with
// the very arithmetic of the single-pixel code above, so both give the same bytes.

// out[i] = a[i] towards b[i] by f / 256, f in 1..255 (out may be a or b).
void lerpRow(uint32_t* out, const uint32_t* a, const uint32_t* b, uint32_t f, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(f)), wa = _mm_set1_epi16(short(256 - f));
    for (; i + 4 <= n; i += 4) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = lerp(a[i], b[i], f);
}

// d[i] = s[i] over under[i] (BlendOver for a row; `under` is d itself, or what d is drawn on).
void overRow(uint32_t* d, const uint32_t* under, const uint32_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(kOpaque));
    const __m128i full = _mm_set1_epi16(256);
    auto weights = [](__m128i px16) {  // a + (a >> 7) in every lane of each pixel
        __m128i a = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_add_epi16(a, _mm_srli_epi16(a, 7));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_and_si128(vs, alphaMask);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), vs);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) {
            if (under != d)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i)));
            continue;
        }
        const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i sl = _mm_unpacklo_epi8(vs, zero), sh = _mm_unpackhi_epi8(vs, zero);
        const __m128i dl = _mm_unpacklo_epi8(vd, zero), dh = _mm_unpackhi_epi8(vd, zero);
        const __m128i wl = weights(sl), wh = weights(sh);
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sl, wl), _mm_mullo_epi16(dl, _mm_sub_epi16(full, wl))), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sh, wh), _mm_mullo_epi16(dh, _mm_sub_epi16(full, wh))), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_packus_epi16(lo, hi), alphaMask));
    }
#endif
    const BlendOver over;
    for (; i < n; ++i) d[i] = over(under[i], s[i]);
}

// The tint on a row: every channel times the tint's, / 255 rounded (as tinted).
void tintRow(uint32_t* px, int n, uint32_t tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_set1_epi32(int(tint)), zero);
    const __m128i half = _mm_set1_epi16(128);
    auto times = [&](__m128i x) {
        const __m128i v = _mm_add_epi16(_mm_mullo_epi16(x, t), half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i),
                         _mm_packus_epi16(times(_mm_unpacklo_epi8(v, zero)), times(_mm_unpackhi_epi8(v, zero))));
    }
#endif
    for (; i < n; ++i) px[i] = tinted(px[i], tint);
}

// ----- [spans]

struct Texels {
    const uint32_t* px = nullptr;
    int width = 0, height = 0;
};

inline int clampIndex(int64_t v, int size) { return int(std::clamp<int64_t>(v, 0, size - 1)); }

inline const uint32_t* texelRow(const Texels& tex, int64_t y) {
    return tex.px + size_t(clampIndex(y, tex.height)) * size_t(tex.width);
}

// Spans are worked in pieces of this many pixels: their texels first, then the tint, then the blend.
constexpr int kPiece = 128;

// Where a span samples its picture: texel coordinates in 16.16 fixed point at the first pixel's centre
// (already less half a texel, as bilinear filtering counts), and their steps a pixel.
struct SpanMapping {
    int64_t s, t, ds, dt;
};

// Bilinear sample at (s, t), edges clamped: down first (each of the two columns), then across. Every
// sampled pixel is mixed in this order, by whichever of the paths below draws it.
inline uint32_t sampleBilinear(const Texels& tex, int64_t s, int64_t t) {
    const int64_t sx = s >> 16, ty = t >> 16;
    const uint32_t fx = uint32_t(s >> 8) & 0xFFu, fy = uint32_t(t >> 8) & 0xFFu;
    const int x0 = clampIndex(sx, tex.width), x1 = clampIndex(sx + 1, tex.width);
    const uint32_t* r0 = texelRow(tex, ty);
    const uint32_t* r1 = texelRow(tex, ty + 1);
    return lerp(lerp(r0[x0], r1[x0], fy), lerp(r0[x1], r1[x1], fy), fx);
}

#if defined(__SSE2__)
// Four 16-bit lanes of `a`, then four of `b`.
inline __m128i lanes(uint32_t a, uint32_t b) {
    return _mm_unpacklo_epi64(_mm_set1_epi16(short(a)), _mm_set1_epi16(short(b)));
}

// A row of constant t that steps less than two texels a pixel (the most of what a large window samples:
// pictures magnified, or the sharp set a little minified; the particles at every size): each column the
// row reaches is mixed down once, into 16-bit lanes, and each pixel mixes its two columns across. Rows
// and columns past the picture's edges are its edge rows and columns, as clamping makes them.
constexpr int64_t kLevelRowStep = 2 << 16;
template <bool kClamped>  // false: every column and both rows lie inside the picture
void levelRow(uint32_t* out, const Texels& tex, const SpanMapping& m, int n) {
    const int64_t sLast = m.s + m.ds * (n - 1);
    const int first = int(std::min(m.s, sLast) >> 16), last = int(std::max(m.s, sLast) >> 16) + 1;
    alignas(16) uint16_t columns[(2 * kPiece + 2) * 4];
    const uint32_t fy = uint32_t(m.t >> 8) & 0xFFu;
    const uint32_t* r0 = kClamped ? texelRow(tex, m.t >> 16) : tex.px + size_t(m.t >> 16) * size_t(tex.width);
    const uint32_t* r1 = kClamped ? texelRow(tex, (m.t >> 16) + 1) : r0 + tex.width;
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_set1_epi16(short(256 - fy)), down = _mm_set1_epi16(short(fy));
    auto mixDown = [&](__m128i a, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), up),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), down)),
                              8);
    };
    auto column = [&](int c) {  // one column, its index clamped to the picture
        const int x = clampIndex(c, tex.width);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(columns + (c - first) * 4),
                         mixDown(_mm_cvtsi32_si128(int(r0[x])), _mm_cvtsi32_si128(int(r1[x]))));
    };
    int c = first;
    if constexpr (kClamped) {
        for (; c <= last && c < 0; ++c) column(c);
        if (c < last && ((c - first) & 1)) column(c++);  // pairs from here lie on 16 bytes
    }
    const int lastInside = kClamped ? std::min(last, tex.width - 1) : last;
    for (; c + 1 <= lastInside; c += 2)
        _mm_store_si128(reinterpret_cast<__m128i*>(columns + (c - first) * 4),
                        mixDown(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + c)),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + c))));
    for (; c <= last; ++c) column(c);
    int64_t s = m.s;
    int i = 0;
    auto pair = [&](int64_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (int(at >> 16) - first) * 4));
    };
    for (; i + 2 <= n; i += 2, s += 2 * m.ds) {
        const int64_t s1 = s + m.ds;
        const uint32_t fa = uint32_t(s >> 8) & 0xFFu, fb = uint32_t(s1 >> 8) & 0xFFu;
        const __m128i a = _mm_mullo_epi16(pair(s), lanes(256 - fa, fa));
        const __m128i b = _mm_mullo_epi16(pair(s1), lanes(256 - fb, fb));
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mixed, zero));
    }
    for (; i < n; ++i, s += m.ds) {
        const uint32_t f = uint32_t(s >> 8) & 0xFFu;
        const __m128i a = _mm_mullo_epi16(pair(s), lanes(256 - f, f));
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
    }
}
#endif

// n sampled texels (n <= kPiece). Where a pixel's four texels lie inside the picture (on a row, one run
// of pixels: each coordinate moves evenly), nothing is clamped and they are mixed in registers, two
// pixels at a time, with the same arithmetic; the pixels before and after that run are clamped one by
// one.
void sampledRow(uint32_t* out, const Texels& tex, const SpanMapping& m, int n) {
#if defined(__SSE2__)
    auto inside = [&](int i) {
        const int64_t s = m.s + m.ds * i, t = m.t + m.dt * i;
        return s >= 0 && t >= 0 && (s >> 16) <= tex.width - 2 && (t >> 16) <= tex.height - 2;
    };
    if (m.dt == 0 && m.ds > -kLevelRowStep && m.ds < kLevelRowStep) {
        if (inside(0) && inside(n - 1))
            levelRow<false>(out, tex, m, n);
        else
            levelRow<true>(out, tex, m, n);
        return;
    }
    int from = 0, to = n;  // the run inside: [from, to)
    while (from < n && !inside(from)) ++from;
    while (to > from && !inside(to - 1)) --to;
    int64_t s = m.s, t = m.t;
    int i = 0;
    for (; i < from; ++i, s += m.ds, t += m.dt) out[i] = sampleBilinear(tex, s, t);
    const __m128i zero = _mm_setzero_si128();
    // A texel and its right neighbour in 16-bit lanes, each mixed down with the one below it.
    auto downAt = [&](int64_t ss, int64_t tt) {
        const uint32_t* r0 = tex.px + size_t(tt >> 16) * size_t(tex.width) + size_t(ss >> 16);
        const uint32_t fy = uint32_t(tt >> 8) & 0xFFu;
        const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
        const __m128i bottom =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + tex.width)), zero);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - fy))),
                                            _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fy)))),
                              8);
    };
    for (; i + 2 <= to; i += 2, s += 2 * m.ds, t += 2 * m.dt) {
        const int64_t s1 = s + m.ds, t1 = t + m.dt;
        const uint32_t fa = uint32_t(s >> 8) & 0xFFu, fb = uint32_t(s1 >> 8) & 0xFFu;
        const __m128i a = _mm_mullo_epi16(downAt(s, t), lanes(256 - fa, fa));
        const __m128i b = _mm_mullo_epi16(downAt(s1, t1), lanes(256 - fb, fb));
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(mixed, zero));
    }
    for (; i < to; ++i, s += m.ds, t += m.dt) {
        const uint32_t f = uint32_t(s >> 8) & 0xFFu;
        const __m128i a = _mm_mullo_epi16(downAt(s, t), lanes(256 - f, f));
        const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 8)), 8);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
    }
#else
    int64_t s = m.s, t = m.t;
    int i = 0;
#endif
    for (; i < n; ++i, s += m.ds, t += m.dt) out[i] = sampleBilinear(tex, s, t);
}

// n texels of an upright picture at its own size (n <= kPiece): from texel (tx, ty) on, mixed towards
// the next column by fx and the next row by fy (256ths). Returns where they are: straight in the
// picture when they need no mixing, else in `out`.
const uint32_t* uprightRow(uint32_t* out, const Texels& tex, int64_t tx, int64_t ty, uint32_t fx, uint32_t fy, int n) {
    const uint32_t* r0 = texelRow(tex, ty);
    const uint32_t* r1 = texelRow(tex, ty + 1);
    const int64_t lastInside = tex.width - (fx ? 2 : 1);
    if (!fx && !fy && tx >= 0 && tx + n - 1 <= lastInside) return r0 + tx;
    // Texels past the picture's edges repeat them, as clamping does; inside, whole rows are mixed.
    auto clamped = [&](int64_t x) {
        const int a = clampIndex(x, tex.width), b = clampIndex(x + 1, tex.width);
        const uint32_t top = fx ? lerp(r0[a], r0[b], fx) : r0[a];
        return fy ? lerp(top, fx ? lerp(r1[a], r1[b], fx) : r1[a], fy) : top;
    };
    int i = 0;
    for (; i < n && tx + i < 0; ++i) out[i] = clamped(tx + i);
    const int inside = int(std::clamp<int64_t>(lastInside - (tx + i) + 1, 0, n - i));
    if (inside > 0) {
        const size_t a = size_t(tx + i);
        if (fx) {
            lerpRow(out + i, r0 + a, r0 + a + 1, fx, inside);
            if (fy) {
                uint32_t below[kPiece];
                lerpRow(below, r1 + a, r1 + a + 1, fx, inside);
                lerpRow(out + i, out + i, below, fy, inside);
            }
        } else if (fy) {
            lerpRow(out + i, r0 + a, r1 + a, fy, inside);
        } else {
            std::memcpy(out + i, r0 + a, size_t(inside) * sizeof(uint32_t));
        }
        i += inside;
    }
    for (; i < n; ++i) out[i] = clamped(tx + i);
    return out;
}

template <class Blend>
void blendRow(uint32_t* d, const uint32_t* under, const uint32_t* src, int n, Blend blend) {
    if constexpr (std::is_same_v<Blend, BlendOver>) {
        overRow(d, under, src, n);
    } else {
        for (int i = 0; i < n; ++i) d[i] = blend(under[i], src[i]);
    }
}

template <class Blend>
void spanSolid(uint32_t* d, const uint32_t* under, int n, uint32_t color, Blend blend) {
    for (int i = 0; i < n; ++i) d[i] = blend(under[i], color);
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

// What a command draws with: the picture (or none), the tint, the blend.
struct Paint {
    Texels tex;
    bool textured = false;
    uint32_t tint = 0xFFFFFFFFu;
    int blendSrc = kBlendSrcAlpha, blendDst = kBlendOneMinusSrcAlpha;
};

// How the pixels of a triangle (or of a whole upright quad) find their texels.
struct Mapping {
    // The texel coordinates as a plane over the picture's pixels: s = as x + bs y + cs + si (and t alike),
    // si the whole texels of the first corner's coordinate, kept apart so that the same picture elsewhere in
    // its texture whole texels away samples exactly the same places, those texels further.
    double as = 0, bs = 0, cs = 0, at = 0, bt = 0, ct = 0;
    int64_t si = 0, ti = 0;
    // Upright at its own size: texel (x + dx, y + dy) for pixel (x, y), mixed towards the next by fx, fy.
    bool upright = false;
    int64_t dx = 0, dy = 0;
    uint32_t fx = 0, fy = 0;
};

// The mapping that three corners of a textured command give; false when they have no area.
bool mappingOf(const Corner& c0, const Corner& c1, const Corner& c2, Mapping& m) {
    const double x0 = double(c0.x) / kSub, y0 = double(c0.y) / kSub;
    const double x1 = double(c1.x) / kSub - x0, y1 = double(c1.y) / kSub - y0;
    const double x2 = double(c2.x) / kSub - x0, y2 = double(c2.y) / kSub - y0;
    const double det = x1 * y2 - x2 * y1;
    if (det == 0) return false;
    const double s1 = c1.s - c0.s, s2 = c2.s - c0.s, t1 = c1.t - c0.t, t2 = c2.t - c0.t;
    m.as = (s1 * y2 - s2 * y1) / det;
    m.bs = (s2 * x1 - s1 * x2) / det;
    m.at = (t1 * y2 - t2 * y1) / det;
    m.bt = (t2 * x1 - t1 * x2) / det;
    constexpr double kWholeLimit = 1e9;
    const double s0 = std::clamp(std::floor(c0.s), -kWholeLimit, kWholeLimit);
    const double t0 = std::clamp(std::floor(c0.t), -kWholeLimit, kWholeLimit);
    m.si = int64_t(s0);
    m.ti = int64_t(t0);
    m.cs = (c0.s - s0) - m.as * x0 - m.bs * y0;
    m.ct = (c0.t - t0) - m.at * x0 - m.bt * y0;
    // A picture at its own size, upright (the most of what a frame draws): on whole texels every pixel
    // is one texel, copied; between them, the same mix of four for every pixel.
    constexpr double kExact = 1e-5;
    const double offS = m.cs + 0.5, offT = m.ct + 0.5;  // texel at a pixel's centre, less the pixel
    if (std::fabs(m.as - 1) < kExact && std::fabs(m.bs) < kExact && std::fabs(m.at) < kExact &&
        std::fabs(m.bt - 1) < kExact && std::fabs(offS) < 1e9 && std::fabs(offT) < 1e9) {
        const int64_t qs = std::llround(offS * 256) + m.si * 256, qt = std::llround(offT * 256) + m.ti * 256;
        m.upright = true;
        m.dx = qs >> 8;
        m.dy = qt >> 8;
        m.fx = uint32_t(qs & 0xFF);
        m.fy = uint32_t(qt & 0xFF);
    }
    return true;
}

// Pixels lo..hi of row y, blended over what is there, or (`onto`, kPiece pixels of one colour, or null)
// over that colour instead.
template <class Blend>
void drawSpan(uint32_t* canvas, int pitch, int64_t y, int64_t lo, int64_t hi, const Paint& paint, const Mapping& m,
              Blend blend, const uint32_t* onto) {
    uint32_t* d = canvas + size_t(y) * size_t(pitch) + size_t(lo);
    const int n = int(hi - lo + 1);
    if (!paint.textured) {
        for (int done = 0; done < n; done += kPiece)
            spanSolid(d + done, onto ? onto : d + done, std::min(kPiece, n - done), paint.tint, blend);
        return;
    }
    const bool tint = paint.tint != 0xFFFFFFFFu;
    // Held far enough inside int64 that a row's origin plus its steps to any pixel cannot overflow.
    constexpr double kFix = 65536.0, kLimit = 1e14;
    auto fixed = [&](double value) { return int64_t(std::clamp(value * kFix, -kLimit, kLimit)); };
    SpanMapping sm{};
    if (!m.upright) {
        // From the row's own origin, so a span that starts further along (a box drawn again) steps onto
        // exactly the coordinates of the whole row.
        const double cy = double(y) + 0.5;
        sm.ds = fixed(m.as);
        sm.dt = fixed(m.at);
        sm.s = fixed(m.as * 0.5 + m.bs * cy + m.cs) + m.si * 65536 + sm.ds * lo;
        sm.t = fixed(m.at * 0.5 + m.bt * cy + m.ct) + m.ti * 65536 + sm.dt * lo;
    }
    uint32_t piece[kPiece];
    for (int done = 0; done < n;) {
        const int k = std::min(kPiece, n - done);
        const uint32_t* texels = piece;
        if (m.upright) {
            texels = uprightRow(piece, paint.tex, lo + done + m.dx, y + m.dy, m.fx, m.fy, k);
        } else {
            sampledRow(piece, paint.tex, sm, k);
            sm.s += sm.ds * k;
            sm.t += sm.dt * k;
        }
        if (tint) {
            if (texels != piece) std::memcpy(piece, texels, size_t(k) * sizeof(uint32_t));
            tintRow(piece, k, paint.tint);
            texels = piece;
        }
        blendRow(d + done, onto ? onto : d + done, texels, k, blend);
        done += k;
    }
}

// Calls f with the blend of `paint`.
template <class F>
void withBlend(const Paint& paint, F&& f) {
    if (paint.blendSrc == kBlendSrcAlpha && paint.blendDst == kBlendOneMinusSrcAlpha)
        f(BlendOver{});
    else if (paint.blendSrc == kBlendSrcAlpha && paint.blendDst == kBlendOne)
        f(BlendAdd{});
    else
        f(BlendGeneral{paint.blendSrc, paint.blendDst});
}

void fillTriangle(uint32_t* canvas, int pitch, Corner a, Corner b, Corner c, const PixelBox& clip, const Paint& paint) {
    Corner v[3] = {a, b, c};
    const int64_t area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
    if (area == 0) return;
    if (area < 0) std::swap(v[1], v[2]);
    const int64_t minY = std::max<int64_t>(clip.y0, std::min({v[0].y, v[1].y, v[2].y}) >> kSubBits);
    const int64_t maxY = std::min<int64_t>(clip.y1 - 1, std::max({v[0].y, v[1].y, v[2].y}) >> kSubBits);
    const int64_t minX = std::max<int64_t>(clip.x0, std::min({v[0].x, v[1].x, v[2].x}) >> kSubBits);
    const int64_t maxX = std::min<int64_t>(clip.x1 - 1, std::max({v[0].x, v[1].x, v[2].x}) >> kSubBits);
    if (minY > maxY || minX > maxX) return;
    Mapping m;
    if (paint.textured && !mappingOf(v[0], v[1], v[2], m)) return;
    const EdgeRow e0 = edgeOf(v[1], v[2]), e1 = edgeOf(v[2], v[0]), e2 = edgeOf(v[0], v[1]);
    withBlend(paint, [&](auto blend) {
        for (int64_t y = minY; y <= maxY; ++y) {
            const int64_t py = (y << kSubBits) + kSub / 2;
            int64_t lo = minX, hi = maxX;
            e0.clip(py, lo, hi);
            e1.clip(py, lo, hi);
            e2.clip(py, lo, hi);
            if (lo <= hi) drawSpan(canvas, pitch, y, lo, hi, paint, m, blend, nullptr);
        }
    });
}

// A quad whose sides run along the pixels' rows and columns, with a picture mapped evenly over it (what
// every sprite that is not turned is): its two triangles cover exactly the pixels whose centres lie in
// it, left and top edges included, right and bottom not, so it is drawn a row at a time without the
// triangles.
struct UprightQuad {
    bool upright = false;  // false: not such a quad (drawn as its two triangles)
    PixelBox pixels;       // the pixels it covers within the clip (empty: none)
    Mapping m;
};

UprightQuad uprightQuadOf(const Corner* v, const PixelBox& clip, const Paint& paint) {
    UprightQuad q;
    const bool rows = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x;
    const bool columns = v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[3].y && v[1].y == v[2].y;
    if (!rows && !columns) return q;
    // The picture's mapping is one plane only when its corners form a parallelogram too.
    constexpr double kEven = 1e-6;
    if (std::fabs(v[0].s + v[2].s - v[1].s - v[3].s) > kEven || std::fabs(v[0].t + v[2].t - v[1].t - v[3].t) > kEven)
        return q;
    q.upright = true;
    const int64_t x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
    const int64_t y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
    if (x0 == x1 || y0 == y1) return q;  // no area: nothing to draw
    // Pixel x is inside when x0 <= x + 1/2 < x1.
    const int64_t lo = std::max<int64_t>(clip.x0, ceilDiv(x0 - kSub / 2, kSub));
    const int64_t hi = std::min<int64_t>(clip.x1, ceilDiv(x1 - kSub / 2, kSub)) - 1;
    const int64_t top = std::max<int64_t>(clip.y0, ceilDiv(y0 - kSub / 2, kSub));
    const int64_t bottom = std::min<int64_t>(clip.y1, ceilDiv(y1 - kSub / 2, kSub)) - 1;
    if (lo > hi || top > bottom) return q;
    if (paint.textured && !mappingOf(v[0], v[1], v[2], q.m)) return q;
    q.pixels = PixelBox{int(lo), int(top), int(hi) + 1, int(bottom) + 1};
    return q;
}

void fillUprightQuad(uint32_t* canvas, int pitch, const UprightQuad& q, const Paint& paint, const uint32_t* onto) {
    if (q.pixels.empty()) return;
    withBlend(paint, [&](auto blend) {
        for (int64_t y = q.pixels.y0; y < q.pixels.y1; ++y)
            drawSpan(canvas, pitch, y, q.pixels.x0, q.pixels.x1 - 1, paint, q.m, blend, onto);
    });
}

}  // namespace

// ----- [commands]

// A command ready to draw: its paint (picture, tint, blend) and its corners in the picture's pixels.
struct PreparedCommand {
    Paint paint;
    Corner v[4];
};

namespace {

// Draws `c` within `clip`; writes no pixel outside it and reads nothing that another band writes.
void drawPrepared(uint32_t* canvas, int pitch, const PreparedCommand& c, const PixelBox& clip) {
    const UprightQuad q = uprightQuadOf(c.v, clip, c.paint);
    if (q.upright) {
        fillUprightQuad(canvas, pitch, q, c.paint, nullptr);
        return;
    }
    fillTriangle(canvas, pitch, c.v[0], c.v[1], c.v[2], clip, c.paint);
    fillTriangle(canvas, pitch, c.v[0], c.v[2], c.v[3], clip, c.paint);
}

// Draws `c` over the colour of `onto` (kPiece pixels of it) instead of what is there, when it covers the
// whole of `clip` and is an upright quad: every pixel of the box is then written once, with what a clear
// to that colour and `c` drawn over it give. False (nothing written) otherwise.
bool drawPreparedOnto(uint32_t* canvas, int pitch, const PreparedCommand& c, const PixelBox& clip,
                      const uint32_t* onto) {
    const UprightQuad q = uprightQuadOf(c.v, clip, c.paint);
    if (!q.upright || !(q.pixels == clip)) return false;
    fillUprightQuad(canvas, pitch, q, c.paint, onto);
    return true;
}

uint32_t opaque(Color4B c) { return pack(c) | kOpaque; }

int defaultThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;  // a page without threads: its bands would only take turns on this one
#else
    const unsigned offered = std::thread::hardware_concurrency();
    return std::clamp(int(offered), 1, 4);
#endif
}

// Whether `c` is a plain colour blended over every pixel of `area` (surface pixels): a screen's fade.
bool coversWithColour(const PreparedCommand& c, const PixelBox& area) {
    if (c.paint.textured || c.paint.blendSrc != kBlendSrcAlpha || c.paint.blendDst != kBlendOneMinusSrcAlpha)
        return false;
    const UprightQuad q = uprightQuadOf(c.v, area, c.paint);
    return q.upright && q.pixels == area;
}

}  // namespace

// ----- [frame]

CpuRenderer::CpuRenderer() : m_threads(defaultThreads()) { setFit(m_fit); }
CpuRenderer::~CpuRenderer() = default;

void CpuRenderer::setFit(const Viewport& fit) {
    const size_t pixels = size_t(std::max(fit.surfaceWidth, 1)) * size_t(std::max(fit.surfaceHeight, 1));
    if (fit == m_fit && m_canvas.size() == pixels) return;
    m_fit = fit;
    m_fit.surfaceWidth = std::max(fit.surfaceWidth, 1);
    m_fit.surfaceHeight = std::max(fit.surfaceHeight, 1);
    m_canvas.assign(pixels, opaque(m_band));
    m_plan.markDirty();
}

void CpuRenderer::setClearColor(Color4B color) {
    if (color == m_clear) return;
    m_clear = color;
    m_plan.markDirty();
}

void CpuRenderer::setBandColor(Color4B color) {
    if (color == m_band) return;
    m_band = color;
    m_plan.markDirty();
}

void CpuRenderer::setThreads(int threads) { m_threads = std::clamp(threads, 1, kMaxBands); }

void CpuRenderer::fillBox(const PixelBox& b, uint32_t color) {
    for (int y = b.y0; y < b.y1; ++y)
        std::fill_n(m_canvas.begin() + long(size_t(y) * size_t(m_fit.surfaceWidth) + size_t(b.x0)), b.x1 - b.x0, color);
}

void CpuRenderer::drawBands() {
    if (!m_fit.hasBands()) return;
    const Bands bands = bandsOf(m_fit, m_band);
    fillBox(PixelBox{0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight}, opaque(bands.band));
    fillBox(bands.rimBox, opaque(bands.rim));
}

const uint32_t* CpuRenderer::texelsOf(const Texture& texture) {
    Held& held = m_textures[texture.id()];
    if (!held.texture) held.texture.reset(const_cast<Texture*>(&texture));
    held.lastUsed = m_plan.frame();
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (texture.width() <= 0 || texture.height() <= 0 ||
        pixels.size() < size_t(texture.width()) * size_t(texture.height()) * 4)
        return nullptr;  // a picture that can no longer be decoded is not drawn (its file said why)
    return reinterpret_cast<const uint32_t*>(pixels.data());
}

void CpuRenderer::prepare(const DrawList& list) {
    m_prepared.clear();
    m_prepared.reserve(list.size());
    const PixelRect& r = m_fit.rect;
    const double sx = double(r.width) / m_fit.design.width, sy = double(r.height) / m_fit.design.height;
    // Corners far outside the picture are held back so the fixed-point products cannot overflow.
    constexpr double kLimit = 1.0e6;
    for (const DrawCommand& c : list.commands()) {
        PreparedCommand p;
        p.paint.tint = pack(c.color);
        p.paint.blendSrc = drawnBlendFactor(c.blendSrc, kBlendSrcAlpha, "pixels");
        p.paint.blendDst = drawnBlendFactor(c.blendDst, kBlendOneMinusSrcAlpha, "pixels");
        if (c.texture) {
            p.paint.tex.px = texelsOf(*c.texture);
            if (!p.paint.tex.px) continue;
            p.paint.tex.width = c.texture->width();
            p.paint.tex.height = c.texture->height();
            p.paint.textured = true;
        }
        bool finite = true;
        for (int i = 0; i < 4 && finite; ++i) {
            const double x = r.x + double(c.corners[i].x) * sx;
            const double y = r.y + (double(m_fit.design.height) - double(c.corners[i].y)) * sy;
            finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(c.uvs[i].x) && std::isfinite(c.uvs[i].y);
            p.v[i].x = std::llround(std::clamp(x, -kLimit, kLimit) * kSub);
            p.v[i].y = std::llround(std::clamp(y, -kLimit, kLimit) * kSub);
            // In 1/256 of a texel, as the frame plan takes them (texelCoordinate).
            p.v[i].s = texelCoordinate(c.uvs[i].x, p.paint.tex.width) - 0.5;
            p.v[i].t = texelCoordinate(c.uvs[i].y, p.paint.tex.height) - 0.5;
        }
        // Blended over or added, a command that is clear all over (a bubble faded out) leaves every pixel
        // as it is: it is not drawn.
        const bool clearKeeps = p.paint.blendSrc == kBlendSrcAlpha &&
                                (p.paint.blendDst == kBlendOneMinusSrcAlpha || p.paint.blendDst == kBlendOne);
        if (clearKeeps && (p.paint.tint >> 24) == 0) continue;
        if (finite) m_prepared.push_back(p);
    }
}

void CpuRenderer::drawBox(const PixelBox& box) {
    uint32_t* canvas = m_canvas.data();
    const int pitch = m_fit.surfaceWidth;
    const uint32_t clear = opaque(m_clear);
    if (m_clearRow.empty() || m_clearRow[0] != clear) m_clearRow.assign(kPiece, clear);
    const uint32_t* onto = m_clearRow.data();
    auto draw = [&](const PixelBox& part) {
        // The first command, when it covers the whole box (the background, mostly), is drawn over the
        // clear colour itself: the box is not cleared first.
        size_t first = 0;
        if (!m_prepared.empty() && drawPreparedOnto(canvas, pitch, m_prepared[0], part, onto))
            first = 1;
        else
            fillBox(part, clear);
        for (size_t i = first; i < m_prepared.size(); ++i) drawPrepared(canvas, pitch, m_prepared[i], part);
    };
    // Bands of whole rows, split the same way every time (the picture does not depend on it anyway).
    const int rows = box.y1 - box.y0;
    const int bands = box.area() >= kBandedPixels ? std::min(m_threads, rows) : 1;
    if (bands <= 1) {
        draw(box);
        return;
    }
    runBands(bands, [&](int band) {
        draw(PixelBox{box.x0, box.y0 + rows * band / bands, box.x1, box.y0 + rows * (band + 1) / bands});
    });
}

void CpuRenderer::drawFrame(const DrawList& list) {
    m_frameDrawn = false;
    const bool fresh = m_plan.dirty();
    const FrameWork& work = m_plan.plan(list, m_fit, true, true);
    if (!work.draw) return;
    m_fromBeneath = drawCoverOver(list, fresh);
    if (m_fromBeneath) {
        m_redrawnShare = float(work.share);
        m_plan.drawn(list);
        letGoUnused(m_plan, m_textures, [](Held& held) { held.texture->releasePixels(); });
        m_frameDrawn = true;
        ++m_framesDrawn;
        return;
    }
    if (m_beneathKept) letGoOfBeneath();
    const PixelRect& area = m_fit.rect;
    m_changed.clear();
    if (fresh) {
        drawBands();
        m_changed.push_back(PixelRect{0, 0, m_fit.surfaceWidth, m_fit.surfaceHeight});
    }
    if (work.whole) prepare(list);
    for (const PixelBox& b : work.boxes) {
        const PixelBox box{b.x0 + area.x, b.y0 + area.y, b.x1 + area.x, b.y1 + area.y};  // surface pixels
        if (!work.whole) {
            // A box is drawn with only the commands that reach it.
            FramePlan::commandsReaching(list, m_fit, b, m_boxList);
            prepare(m_boxList);
        }
        drawBox(box);
        if (!fresh) m_changed.push_back(PixelRect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0});
    }
    m_redrawnShare = float(work.share);
    m_plan.drawn(list);
    letGoUnused(m_plan, m_textures, [](Held& held) { held.texture->releasePixels(); });
    m_frameDrawn = true;
    ++m_framesDrawn;
}

// ----- [cover]
// A screen's fade is a plain colour over the whole design area on top of the screen, its alpha changing
// every frame, so every frame of it is whole. While one shows, the picture of the list beneath it is kept
// (m_beneath, as m_beneathPlan knows it): a frame draws there only what changed beneath, as any frame
// does, and blends the colour over it into the picture. Pixel for pixel that is what drawing the frame
// whole gives: the colour is the last command and covers every pixel, and whatever lies beneath is the
// picture of the list without it. The first frame without the colour is the picture beneath, brought up
// to date the same way.

bool CpuRenderer::drawCoverOver(const DrawList& list, bool fresh) {
    if (fresh || list.size() == 0) return false;
    const PixelRect& r = m_fit.rect;
    const PixelBox area{std::max(r.x, 0), std::max(r.y, 0), std::min(r.x + r.width, m_fit.surfaceWidth),
                        std::min(r.y + r.height, m_fit.surfaceHeight)};
    if (area.empty()) return false;
    m_boxList.clear();
    m_boxList.add(list.commands().back());
    prepare(m_boxList);
    const bool covered = m_prepared.size() == 1 && coversWithColour(m_prepared[0], area);
    if (!covered && !m_beneathKept) return false;
    const uint32_t colour = covered ? m_prepared[0].paint.tint : 0;

    m_beneathList.clear();
    for (size_t i = 0; i + (covered ? 1 : 0) < list.size(); ++i) m_beneathList.add(list.commands()[i]);
    if (!m_beneathKept) {
        // The picture shows the last list, the one the colour now comes over.
        m_beneath = m_canvas;
        m_beneathPlan = FramePlan();
        m_beneathPlan.drawn(m_plan.lastList());
        m_beneathKept = true;
    }
    const FrameWork& work = m_beneathPlan.plan(m_beneathList, m_fit, true, true);
    if (work.draw) {
        m_canvas.swap(m_beneath);
        if (work.whole) prepare(m_beneathList);
        for (const PixelBox& b : work.boxes) {
            if (!work.whole) {
                FramePlan::commandsReaching(m_beneathList, m_fit, b, m_boxList);
                prepare(m_boxList);
            }
            drawBox(PixelBox{b.x0 + r.x, b.y0 + r.y, b.x1 + r.x, b.y1 + r.y});
        }
        m_canvas.swap(m_beneath);
        m_beneathPlan.drawn(m_beneathList);
    }
    // The pictures beneath are drawn in this frame, though none of their pixels were touched again.
    for (const DrawCommand& c : m_beneathList.commands()) {
        if (!c.texture) continue;
        const auto held = m_textures.find(c.texture->id());
        if (held != m_textures.end()) held->second.lastUsed = m_plan.frame();
    }

    if (covered) {
        // A row of the colour at a time, blended as a row of a picture is (the same bytes as one pixel at a
        // time).
        uint32_t row[kPiece];
        std::fill_n(row, kPiece, colour);
        const size_t pitch = size_t(m_fit.surfaceWidth);
        for (int y = area.y0; y < area.y1; ++y) {
            const size_t at = size_t(y) * pitch + size_t(area.x0);
            for (int x = 0, n = area.x1 - area.x0; x < n; x += kPiece)
                blendRow(m_canvas.data() + at + x, m_beneath.data() + at + x, row, std::min(kPiece, n - x),
                         BlendOver{});
        }
    } else {
        // The colour has gone: what lies beneath is the frame (the bands and the rim are the same in both).
        m_canvas.swap(m_beneath);
        letGoOfBeneath();
    }
    m_changed.assign(1, PixelRect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0});
    return true;
}

void CpuRenderer::letGoOfBeneath() {
    m_beneathKept = false;
    std::vector<uint32_t>().swap(m_beneath);
    m_beneathPlan = FramePlan();  // its pictures are no longer held for it
}

bool CpuRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = m_fit.surfaceWidth;
    height = m_fit.surfaceHeight;
    rgba.resize(m_canvas.size() * 4);
    std::memcpy(rgba.data(), m_canvas.data(), rgba.size());
    return m_framesDrawn > 0;
}

}  // namespace fw::render
