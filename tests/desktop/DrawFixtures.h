// Pictures, quads and picture comparison shared by the renderer tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/automation/Rasterizer.h"

namespace fw::drawtest {

// A w x h picture: colour ramps, and a transparent border when `ring` is set.
inline RefPtr<Texture> texture(const std::string& name, int w, int h, bool ring) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 255 / std::max(w - 1, 1));
            p[1] = uint8_t(y * 255 / std::max(h - 1, 1));
            p[2] = uint8_t((x + y) % 2 ? 200 : 40);
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            p[3] = ring && edge ? 0 : 255;
        }
    return RefPtr<Texture>(Texture::createFromPixels(w, h, std::move(px), name));
}

// A quad of size w x h centred on (cx, cy), turned by `degrees`.
inline DrawCommand quad(const Texture* t, float cx, float cy, float w, float h, float degrees, Color4B color,
                        int src = kBlendSrcAlpha, int dst = kBlendOneMinusSrcAlpha) {
    DrawCommand c;
    c.texture = t;
    float r = degrees * 3.14159265f / 180.f, cs = std::cos(r), sn = std::sin(r);
    const Vec2 local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        c.corners[i] = Vec2(cx + local[i].x * cs - local[i].y * sn, cy + local[i].x * sn + local[i].y * cs);
        c.uvs[i] = uv[i];
    }
    c.color = color;
    c.blendSrc = src;
    c.blendDst = dst;
    return c;
}

struct Difference {
    double meanPerChannel = 0;  // mean absolute difference of R, G and B
    double closeShare = 0;      // share of pixels whose channels all differ by 16 levels or less
};

inline Difference compare(const automation::Image& a, const automation::Image& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return d;
    size_t pixels = size_t(a.width) * size_t(a.height), close = 0;
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int ch = 0; ch < 3; ++ch) {
            int diff = std::abs(int(a.rgba[i * 4 + ch]) - int(b.rgba[i * 4 + ch]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        if (worst <= 16) ++close;
    }
    d.meanPerChannel = sum / double(pixels * 3);
    d.closeShare = double(close) / double(pixels);
    return d;
}

}  // namespace fw::drawtest
