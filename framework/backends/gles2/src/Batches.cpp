// Grouping draw commands into batches of one texture and one blend.
#include "fw/gles2/Batches.h"

#include <algorithm>
#include <limits>

#include "fw/Log.h"
#include "fw/Texture.h"

namespace fw::gles2 {

void buildBatches(const DrawList& list, std::vector<Vertex>& vertices, std::vector<Batch>& batches) {
    vertices.clear();
    batches.clear();
    const auto& commands = list.commands();
    vertices.reserve(commands.size() * 4);
    for (const DrawCommand& c : commands) {
        uint32_t textureId = c.texture ? c.texture->id() : 0;
        bool joins = !batches.empty() && batches.back().textureId == textureId &&
                     batches.back().blendSrc == c.blendSrc && batches.back().blendDst == c.blendDst &&
                     batches.back().quadCount < kMaxQuadsPerBatch;
        if (!joins) {
            Batch b;
            b.textureId = textureId;
            b.texture = c.texture;
            b.blendSrc = c.blendSrc;
            b.blendDst = c.blendDst;
            b.firstQuad = uint32_t(vertices.size() / 4);
            batches.push_back(b);
        }
        ++batches.back().quadCount;
        for (int i = 0; i < 4; ++i)
            vertices.push_back(Vertex{c.corners[i].x, c.corners[i].y, c.uvs[i].x, c.uvs[i].y, c.color.r, c.color.g,
                                      c.color.b, c.color.a});
    }
}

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

std::vector<uint16_t> quadIndices(uint32_t quads) {
    std::vector<uint16_t> out;
    out.reserve(size_t(quads) * 6);
    for (uint32_t q = 0; q < quads; ++q) {
        uint16_t base = uint16_t(q * 4);
        for (uint16_t k : {0, 1, 2, 2, 3, 0}) out.push_back(uint16_t(base + k));
    }
    return out;
}

}  // namespace fw::gles2
