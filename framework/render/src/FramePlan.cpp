// The frame plan: the damage between two lists, the boxes a frame draws again, the bands, the ages of
// the textures (see FramePlan.h).
//
//   [texels]  what a picture's texels let it change: its texels that are not clear, the texels two parts
//             of a texture differ in
//   [damage]  damageBetween, commandsWithin
//   [plan]    skip, boxes in the design area's pixels, the whole-frame rule
//   [bands]   the band and rim colours and the rim's box
#include "fw/render/FramePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "fw/Log.h"

namespace fw::render {

// ----- [texels]

namespace {

// The smallest and largest coordinates of four points (a quad's corners).
void extentOf(const Vec2 (&q)[4], float& minX, float& minY, float& maxX, float& maxY);
Rect bounds(const DrawCommand& c);

// Texels are sampled in 1/256 of a texel (the weights of bilinear sampling are 8 bits).
constexpr double kTexelSteps = 256.0;
// Texel coordinates beyond this are left alone (the corners of a picture far outside its texture).
constexpr double kTexelLimit = 1.0e7;
// A part looked at has at most this many texels a side; the looked-at parts are forgotten past this many.
constexpr double kLargestPart = 4096;
constexpr size_t kMostLooked = 4096;
// Corners within this much of a parallelogram (design points, texels) map as one.
constexpr double kEven = 1e-3;

// The map from a command's texel coordinates (texels of its texture, rows downwards) to design points,
// and the range of texel coordinates its corners span.
struct TexelMap {
    double tx0, ty0;  // the first corner's texel coordinates
    double ex1, ey1, ex2, ey2, det;
    Vec2 p0, f1, f2;  // the first corner and the two sides from it, design points
    double minX, minY, maxX, maxY;

    Vec2 at(double x, double y) const {
        const double dx = x - tx0, dy = y - ty0;
        const double a = (dx * ey2 - dy * ex2) / det, b = (ex1 * dy - ey1 * dx) / det;
        return Vec2(float(p0.x + a * f1.x + b * f2.x), float(p0.y + a * f1.y + b * f2.y));
    }
};

bool texelMapOf(const DrawCommand& c, TexelMap& m) {
    const Texture* t = c.texture;
    if (!t || t->width() <= 0 || t->height() <= 0) return false;
    const Vec2* p = c.corners;
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        x[i] = texelCoordinate(c.uvs[i].x, t->width());
        y[i] = texelCoordinate(c.uvs[i].y, t->height());
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || std::fabs(x[i]) > kTexelLimit ||
            std::fabs(y[i]) > kTexelLimit)
            return false;
    }
    if (std::fabs(double(p[0].x) + p[2].x - p[1].x - p[3].x) > kEven ||
        std::fabs(double(p[0].y) + p[2].y - p[1].y - p[3].y) > kEven || std::fabs(x[0] + x[2] - x[1] - x[3]) > kEven ||
        std::fabs(y[0] + y[2] - y[1] - y[3]) > kEven)
        return false;
    m.tx0 = x[0];
    m.ty0 = y[0];
    m.ex1 = x[1] - x[0];
    m.ey1 = y[1] - y[0];
    m.ex2 = x[3] - x[0];
    m.ey2 = y[3] - y[0];
    m.det = m.ex1 * m.ey2 - m.ey1 * m.ex2;
    if (std::fabs(m.det) < 1e-6) return false;
    m.p0 = p[0];
    m.f1 = Vec2(p[1].x - p[0].x, p[1].y - p[0].y);
    m.f2 = Vec2(p[3].x - p[0].x, p[3].y - p[0].y);
    m.minX = std::min({x[0], x[1], x[2], x[3]});
    m.maxX = std::max({x[0], x[1], x[2], x[3]});
    m.minY = std::min({y[0], y[1], y[2], y[3]});
    m.maxY = std::max({y[0], y[1], y[2], y[3]});
    return m.maxX - m.minX <= kLargestPart && m.maxY - m.minY <= kLargestPart;
}

// The texels a command's samples can meet: a sample at texel coordinate X mixes the texels floor(X - 1/2)
// and the one after (clamped to the texture); half a texel more on each side for the rounding of the
// rasteriser's corners.
void sampledTexels(const TexelMap& m, int& x0, int& y0, int& x1, int& y1) {
    x0 = int(std::floor(m.minX - 1.0));
    y0 = int(std::floor(m.minY - 1.0));
    x1 = int(std::floor(m.maxX)) + 1;
    y1 = int(std::floor(m.maxY)) + 1;
}

// The design box of the samples that can meet texels x0..x1, y0..y1 (included): a sample at X meets
// texel i when floor(X - 1/2) is i - 1 or i, so X lies in [i - 1/2, i + 3/2); half a texel more on each
// side. Within the command's own box.
Rect reachOf(const DrawCommand& c, const TexelMap& m, int x0, int y0, int x1, int y1) {
    const double lx = std::max(m.minX - 1.0, x0 - 1.0), hx = std::min(m.maxX + 1.0, x1 + 2.0);
    const double ly = std::max(m.minY - 1.0, y0 - 1.0), hy = std::min(m.maxY + 1.0, y1 + 2.0);
    const Vec2 q[4] = {m.at(lx, ly), m.at(hx, ly), m.at(hx, hy), m.at(lx, hy)};
    float minX, minY, maxX, maxY;
    extentOf(q, minX, minY, maxX, maxY);
    const Rect whole = bounds(c);
    minX = std::max(minX, whole.minX());
    minY = std::max(minY, whole.minY());
    maxX = std::min(maxX, whole.maxX());
    maxY = std::min(maxY, whole.maxY());
    return Rect(minX, minY, std::max(0.f, maxX - minX), std::max(0.f, maxY - minY));
}

// Blends in which a clear sample leaves the pixel as it is.
bool clearKeeps(const DrawCommand& c) {
    return c.blendSrc == kBlendSrcAlpha && (c.blendDst == kBlendOneMinusSrcAlpha || c.blendDst == kBlendOne);
}

}  // namespace

double texelCoordinate(float uv, int size) {
    const double x = double(uv) * double(size) * kTexelSteps;
    if (!std::isfinite(x) || std::fabs(x) > 1e15) return double(uv) * double(size);
    return double(int64_t(x < 0 ? x - 0.5 : x + 0.5)) / kTexelSteps;  // to the nearest, halves away from 0
}

bool TexelReach::Key::operator==(const Key& o) const {
    return std::tie(texture, x0, y0, x1, y1, dx, dy, differ) ==
           std::tie(o.texture, o.x0, o.y0, o.x1, o.y1, o.dx, o.dy, o.differ);
}

size_t TexelReach::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
    for (int v : {k.x0, k.y0, k.x1, k.y1, k.dx, k.dy, int(k.differ)}) h = (h ^ uint32_t(v)) * 0x100000001B3ull;
    return size_t(h ^ (h >> 29));
}

const TexelReach::Found& TexelReach::find(const Texture& texture, const Key& key) {
    auto it = m_found.find(key);
    if (it != m_found.end()) return it->second;
    if (m_found.size() >= kMostLooked) m_found.clear();
    const int w = texture.width(), h = texture.height();
    const uint32_t* px = reinterpret_cast<const uint32_t*>(texture.pixels().data());
    auto texel = [&](int x, int y) {
        return px[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))];
    };
    Found f;
    f.x0 = f.y0 = std::numeric_limits<int>::max();
    f.x1 = f.y1 = std::numeric_limits<int>::min();
    for (int y = key.y0; y <= key.y1; ++y)
        for (int x = key.x0; x <= key.x1; ++x) {
            const uint32_t a = texel(x, y);
            const bool counts = key.differ ? a != texel(x + key.dx, y + key.dy) : (a >> 24) != 0;
            if (!counts) continue;
            f.any = true;
            f.x0 = std::min(f.x0, x);
            f.x1 = std::max(f.x1, x);
            f.y0 = std::min(f.y0, y);
            f.y1 = std::max(f.y1, y);
        }
    return m_found.emplace(key, f).first->second;
}

bool TexelReach::reach(const DrawCommand& c, Rect& out) {
    out = bounds(c);
    TexelMap m;
    if (!c.texture || out.size.width * out.size.height < kSmallestLooked || !clearKeeps(c) || !c.texture->hasPixels() ||
        !texelMapOf(c, m))
        return true;
    Key key{c.texture->id(), 0, 0, 0, 0, 0, 0, false};
    sampledTexels(m, key.x0, key.y0, key.x1, key.y1);
    const Found& f = find(*c.texture, key);
    if (!f.any) return false;
    out = reachOf(c, m, f.x0, f.y0, f.x1, f.y1);
    return true;
}

bool TexelReach::changedInPlace(const DrawCommand& before, const DrawCommand& after, bool& changes, Rect& out) {
    const Texture* t = before.texture;
    if (!t || after.texture != t || !(before.color == after.color) || before.blendSrc != after.blendSrc ||
        before.blendDst != after.blendDst || !t->hasPixels())
        return false;
    for (int i = 0; i < 4; ++i)
        if (!(before.corners[i] == after.corners[i])) return false;
    const Rect whole = bounds(before);
    if (whole.size.width * whole.size.height < kSmallestLooked) return false;
    // The parts lie whole texels apart, exactly as the rasteriser samples them.
    double dx = 0, dy = 0;
    for (int i = 0; i < 4; ++i) {
        const double sx = texelCoordinate(after.uvs[i].x, t->width()) - texelCoordinate(before.uvs[i].x, t->width());
        const double sy = texelCoordinate(after.uvs[i].y, t->height()) - texelCoordinate(before.uvs[i].y, t->height());
        if (i == 0) {
            dx = sx;
            dy = sy;
        }
        if (sx != dx || sy != dy || sx != std::floor(sx) || sy != std::floor(sy) || std::fabs(sx) > kTexelLimit ||
            std::fabs(sy) > kTexelLimit)
            return false;
    }
    TexelMap m;
    if (!texelMapOf(before, m)) return false;
    Key key{t->id(), 0, 0, 0, 0, int(dx), int(dy), true};
    sampledTexels(m, key.x0, key.y0, key.x1, key.y1);
    const Found& f = find(*t, key);
    changes = f.any;
    if (changes) out = reachOf(before, m, f.x0, f.y0, f.x1, f.y1);
    return true;
}

// ----- [damage]

namespace {

void extentOf(const Vec2 (&q)[4], float& minX, float& minY, float& maxX, float& maxY) {
    minX = maxX = q[0].x;
    minY = maxY = q[0].y;
    for (const Vec2& p : q) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
}

Rect bounds(const DrawCommand& c) {
    float minX, minY, maxX, maxY;
    extentOf(c.corners, minX, minY, maxX, maxY);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect unite(const Rect& a, const Rect& b) {
    float minX = std::min(a.minX(), b.minX()), minY = std::min(a.minY(), b.minY());
    float maxX = std::max(a.maxX(), b.maxX()), maxY = std::max(a.maxY(), b.maxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

float area(const Rect& r) { return r.size.width * r.size.height; }

// Boxes closer than this (design points) are drawn as one: a scissor pass has its own cost.
constexpr float kMergeGap = 8.f;

bool near(const Rect& a, const Rect& b) {
    return a.minX() <= b.maxX() + kMergeGap && b.minX() <= a.maxX() + kMergeGap && a.minY() <= b.maxY() + kMergeGap &&
           b.minY() <= a.maxY() + kMergeGap;
}

void addDamage(std::vector<Rect>& rects, Rect r) {
    // Swallow every box near the new one (the grown box may reach further ones: go round again).
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (near(rects[i], r)) {
                r = unite(rects[i], r);
                rects.erase(rects.begin() + long(i));
                merged = true;
                break;
            }
        }
    }
    rects.push_back(r);
}

}  // namespace

std::vector<Rect> damageBetween(const DrawList& before, const DrawList& after, size_t maxRects, TexelReach* texels) {
    FW_ASSERT(maxRects >= 1, "at least one damage box");
    const auto& a = before.commands();
    const auto& b = after.commands();
    std::vector<Rect> rects;
    // A command drawn or no longer drawn: what its texels reach.
    auto gone = [&](const DrawCommand& c) {
        Rect r;
        if (!texels)
            addDamage(rects, bounds(c));
        else if (texels->reach(c, r))
            addDamage(rects, r);
    };
    // A command that changed in place: only the texels that differ when it shows another part of its
    // texture, else both its places.
    auto changed = [&](const DrawCommand& was, const DrawCommand& is) {
        bool changes = false;
        Rect r;
        if (texels && texels->changedInPlace(was, is, changes, r)) {
            if (changes) addDamage(rects, r);
            return;
        }
        gone(was);
        gone(is);
    };
    // Walk both lists side by side. Equal commands are shared; at a difference, look a little way ahead
    // for the point where the lists agree again (commands taken away from the old list or put into the
    // new one); failing that, the command changed in place. Whatever is not shared is damage, and since
    // the shared commands keep their order, a pixel outside the damage is drawn by the same commands in
    // the same order in both frames.
    constexpr size_t kLookAhead = 16;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        bool resynced = false;
        for (size_t k = 1; k <= kLookAhead && !resynced; ++k) {
            if (i + k < a.size() && a[i + k] == b[j]) {
                for (size_t n = 0; n < k; ++n) gone(a[i + n]);
                i += k;
                resynced = true;
            } else if (j + k < b.size() && a[i] == b[j + k]) {
                for (size_t n = 0; n < k; ++n) gone(b[j + n]);
                j += k;
                resynced = true;
            }
        }
        if (!resynced) changed(a[i++], b[j++]);
    }
    for (; i < a.size(); ++i) gone(a[i]);
    for (; j < b.size(); ++j) gone(b[j]);
    // Too many boxes: merge the pair whose union adds the least area, until few enough are left.
    while (rects.size() > maxRects) {
        size_t bestI = 0, bestJ = 1;
        float bestGrowth = std::numeric_limits<float>::infinity();
        for (size_t p = 0; p < rects.size(); ++p)
            for (size_t q = p + 1; q < rects.size(); ++q) {
                float growth = area(unite(rects[p], rects[q])) - area(rects[p]) - area(rects[q]);
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = p;
                    bestJ = q;
                }
            }
        Rect merged = unite(rects[bestI], rects[bestJ]);
        rects.erase(rects.begin() + long(bestJ));
        rects.erase(rects.begin() + long(bestI));
        addDamage(rects, merged);
    }
    return rects;
}

void commandsWithin(const DrawList& list, const Rect& clip, DrawList& out) {
    out.clear();
    for (const DrawCommand& c : list.commands()) {
        Rect b = bounds(c);
        if (b.minX() <= clip.maxX() && clip.minX() <= b.maxX() && b.minY() <= clip.maxY() && clip.minY() <= b.maxY())
            out.add(c);
    }
}

// ----- [plan]

PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    return PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

namespace {

// The design area's pixels, less what lies outside the surface.
PixelBox areaBox(const Viewport& fit) {
    const PixelRect& r = fit.rect;
    const PixelBox whole{0, 0, r.width, r.height};
    return intersect(whole, PixelBox{-r.x, -r.y, fit.surfaceWidth - r.x, fit.surfaceHeight - r.y});
}

}  // namespace

const FrameWork& FramePlan::plan(const DrawList& list, const Viewport& fit, bool skipUnchanged, bool pictureKept) {
    m_work.draw = m_work.whole = m_work.bands = false;
    m_work.boxes.clear();  // its storage is kept from frame to frame
    m_work.share = 0;
    if (skipUnchanged && !m_dirty && list == m_lastList) return m_work;
    ++m_frame;
    m_work.draw = true;
    const PixelBox area = areaBox(fit);
    const double areaPixels = double(fit.rect.width) * double(fit.rect.height);
    m_work.bands = m_work.whole = m_dirty || !pictureKept;
    if (!m_work.whole) {
        // The pixels whose centres lie in the boxes (a command draws no other pixel), the boxes widened
        // a little for rounding: the rasteriser places the same corners within 1/256 of a pixel (in
        // doubles; these are floats).
        constexpr float kRounding = 1.f / 64;
        const float sx = float(fit.rect.width) / fit.design.width, sy = float(fit.rect.height) / fit.design.height;
        const float designH = fit.design.height;
        double covered = 0;
        for (const Rect& r : damageBetween(m_lastList, list, 8, &m_texels)) {
            const PixelBox b = intersect(area, PixelBox{int(std::ceil(r.minX() * sx - 0.5f - kRounding)),
                                                        int(std::ceil((designH - r.maxY()) * sy - 0.5f - kRounding)),
                                                        int(std::floor(r.maxX() * sx + 0.5f + kRounding)),
                                                        int(std::floor((designH - r.minY()) * sy + 0.5f + kRounding))});
            if (b.empty()) continue;  // off the picture
            m_work.boxes.push_back(b);
            covered += b.area();
        }
        m_work.whole = covered > kWholeFrameShare * areaPixels;
        m_work.share = areaPixels > 0 ? std::min(1.0, covered / areaPixels) : 0.0;
    }
    if (m_work.whole) {
        m_work.boxes = {area};
        m_work.share = 1;
    }
    return m_work;
}

void FramePlan::commandsReaching(const DrawList& list, const Viewport& fit, const PixelBox& box, DrawList& out) {
    const float sx = float(fit.rect.width) / fit.design.width, sy = float(fit.rect.height) / fit.design.height;
    commandsWithin(list,
                   Rect(float(box.x0 - 1) / sx, fit.design.height - float(box.y1 + 1) / sy,
                        float(box.x1 - box.x0 + 2) / sx, float(box.y1 - box.y0 + 2) / sy),
                   out);
}

void FramePlan::drawn(const DrawList& list) {
    // The new references are taken before the old ones go: `list` may be m_lastList itself (a redraw of
    // an exposed window), and its textures must not be freed on the way.
    m_spareTextures.clear();
    const Texture* previous = nullptr;
    for (const DrawCommand& c : list.commands()) {
        if (c.texture && c.texture != previous) m_spareTextures.emplace_back(const_cast<Texture*>(c.texture));
        previous = c.texture;
    }
    if (&list != &m_lastList) m_lastList = list;
    m_lastTextures.swap(m_spareTextures);
    m_spareTextures.clear();  // the last frame's references go (their vector is kept for the next frame)
    m_dirty = false;
}

// ----- [bands]

Bands bandsOf(const Viewport& fit, Color4B band) {
    auto lighter = [](uint8_t c) { return uint8_t(std::min(255, c + 24)); };
    Bands b;
    b.band = Color4B(band.r, band.g, band.b, 255);
    b.rim = Color4B(lighter(band.r), lighter(band.g), lighter(band.b), 255);
    const PixelRect& r = fit.rect;
    b.rimBox = intersect(PixelBox{0, 0, fit.surfaceWidth, fit.surfaceHeight},
                         PixelBox{r.x - Bands::kRimPixels, r.y - Bands::kRimPixels, r.x + r.width + Bands::kRimPixels,
                                  r.y + r.height + Bands::kRimPixels});
    return b;
}

}  // namespace fw::render
