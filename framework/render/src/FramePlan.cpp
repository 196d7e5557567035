// The frame plan: the damage between two lists, the boxes a frame draws again, the bands, the ages of
// the textures (see FramePlan.h).
//
//   [damage]  damageBetween, commandsWithin
//   [plan]    skip, boxes in the design area's pixels, the whole-frame rule
//   [bands]   the band and rim colours and the rim's box
#include "fw/render/FramePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fw/Log.h"

namespace fw::render {

// ----- [damage]

namespace {

Rect bounds(const DrawCommand& c) {
    float minX = c.corners[0].x, maxX = minX, minY = c.corners[0].y, maxY = minY;
    for (const Vec2& p : c.corners) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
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

std::vector<Rect> damageBetween(const DrawList& before, const DrawList& after, size_t maxRects) {
    FW_ASSERT(maxRects >= 1, "at least one damage box");
    const auto& a = before.commands();
    const auto& b = after.commands();
    std::vector<Rect> rects;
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
                for (size_t n = 0; n < k; ++n) addDamage(rects, bounds(a[i + n]));
                i += k;
                resynced = true;
            } else if (j + k < b.size() && a[i] == b[j + k]) {
                for (size_t n = 0; n < k; ++n) addDamage(rects, bounds(b[j + n]));
                j += k;
                resynced = true;
            }
        }
        if (!resynced) {
            addDamage(rects, bounds(a[i++]));
            addDamage(rects, bounds(b[j++]));
        }
    }
    for (; i < a.size(); ++i) addDamage(rects, bounds(a[i]));
    for (; j < b.size(); ++j) addDamage(rects, bounds(b[j]));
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
        // Whole pixels, and a pixel more on each side for rounding.
        const float sx = float(fit.rect.width) / fit.design.width, sy = float(fit.rect.height) / fit.design.height;
        const float designH = fit.design.height;
        double covered = 0;
        for (const Rect& r : damageBetween(m_lastList, list)) {
            const PixelBox b = intersect(
                area, PixelBox{int(std::floor(r.minX() * sx)) - 1, int(std::floor((designH - r.maxY()) * sy)) - 1,
                               int(std::ceil(r.maxX() * sx)) + 1, int(std::ceil((designH - r.minY()) * sy)) + 1});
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
