// Pictures, quads and picture comparison shared by the renderer tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/render/Picture.h"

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

// A w x h picture whose alpha climbs from clear on the left to opaque on the right.
inline RefPtr<Texture> fading(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(40 + x * 3);
            p[1] = uint8_t(200 - y * 2);
            p[2] = uint8_t((x * 7 + y * 5) % 256);
            p[3] = uint8_t(x * 255 / (w - 1));
        }
    return RefPtr<Texture>(Texture::createFromPixels(w, h, std::move(px), "fading"));
}

// One of every kind of command, each over an opaque background: solid and textured, at its own size,
// between pixels, turned, magnified and minified, tinted, half clear, past the design's edge, every blend
// factor on either side, the usual pairs, and factors that are none of the known ones. `drawnAs` is the
// command as it is to be drawn (an unknown factor stands for that side of ordinary alpha blending).
struct CommandKinds {
    struct Case {
        std::string name;
        DrawCommand command, drawnAs;
    };
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    RefPtr<Texture> big = texture("big", 120, 90, true);
    RefPtr<Texture> fade = fading(64, 50);
    std::vector<Case> cases;

    CommandKinds() {
        auto add = [&](const std::string& name, const DrawCommand& c) { cases.push_back({name, c, c}); };
        add("solid", quad(nullptr, 200, 500, 150, 80, 0, Color4B(250, 120, 20, 255)));
        add("solid, half clear", quad(nullptr, 360, 650, 150, 80, 10, Color4B(250, 20, 20, 128)));
        add("at its own size on whole pixels", quad(big.get(), 200, 300, 120, 90, 0, Color4B()));
        add("at its own size between pixels", quad(big.get(), 200.37f, 300.61f, 120, 90, 0, Color4B()));
        add("turned and magnified", quad(ramp.get(), 200, 500, 300, 150, 30, Color4B()));
        add("tinted and half clear", quad(ring.get(), 300, 300, 180, 180, -15, Color4B(255, 200, 100, 160)));
        add("minified", quad(ramp.get(), 60, 700, 8, 4, 0, Color4B()));
        add("a little minified, between pixels", quad(big.get(), 200.3f, 300.6f, 80, 60, 0, Color4B()));
        add("magnified a little, mirrored", [&] {
            DrawCommand c = quad(big.get(), 250.2f, 420.7f, 150, 110, 0, Color4B());
            for (Vec2& uv : c.uvs) uv.x = 1 - uv.x;
            return c;
        }());
        add("past the design's edge", quad(big.get(), 470, 10, 240, 180, 20, Color4B()));
        add("half clear at its own size", quad(fade.get(), 100, 600, 64, 50, 0, Color4B()));
        add("half clear between pixels", quad(fade.get(), 100.5f, 600.25f, 64, 50, 0, Color4B()));
        add("half clear between columns only", quad(fade.get(), 300.7f, 600, 64, 50, 0, Color4B()));
        add("half clear, tinted, between pixels",
            quad(fade.get(), 300.2f, 120.9f, 64, 50, 0, Color4B(90, 255, 160, 200)));
        add("turned a quarter", quad(fade.get(), 240.3f, 400.6f, 64, 50, 90, Color4B()));
        add("added light",
            quad(ring.get(), 240, 400, 200, 120, 5, Color4B(100, 100, 255, 200), kBlendSrcAlpha, kBlendOne));
        add("multiplied", quad(big.get(), 240, 400, 300, 200, 0, Color4B(), kBlendDstColor, kBlendZero));
        add("premultiplied over", quad(ring.get(), 100, 150, 90, 90, 45, Color4B(), kBlendOne, kBlendOneMinusSrcAlpha));
        add("screen",
            quad(fade.get(), 240, 400, 200, 150, 0, Color4B(200, 180, 90, 220), kBlendOne, kBlendOneMinusSrcColor));
        const std::pair<int, const char*> factors[] = {
            {kBlendZero, "zero"},
            {kBlendOne, "one"},
            {kBlendSrcColor, "source colour"},
            {kBlendOneMinusSrcColor, "one minus source colour"},
            {kBlendSrcAlpha, "source alpha"},
            {kBlendOneMinusSrcAlpha, "one minus source alpha"},
            {kBlendDstAlpha, "destination alpha"},
            {kBlendOneMinusDstAlpha, "one minus destination alpha"},
            {kBlendDstColor, "destination colour"},
            {kBlendOneMinusDstColor, "one minus destination colour"},
        };
        for (const auto& [f, name] : factors) {
            const Color4B tint(220, 140, 60, 170);
            add(std::string("source factor ") + name,
                quad(fade.get(), 240.5f, 400.25f, 180, 140, 12, tint, f, kBlendOneMinusSrcAlpha));
            add(std::string("destination factor ") + name,
                quad(fade.get(), 240.5f, 400.25f, 180, 140, 12, tint, kBlendSrcAlpha, f));
        }
        const int unknown[][2] = {{0x7777, kBlendOneMinusSrcAlpha}, {kBlendSrcAlpha, -7}, {2, 0x0308}};
        for (const auto& [src, dst] : unknown) {
            Case c{"unknown factors " + std::to_string(src) + ", " + std::to_string(dst),
                   quad(ring.get(), 250, 420, 160, 160, 20, Color4B(255, 255, 255, 128), src, dst),
                   {}};
            c.drawnAs = c.command;
            if (!isBlendFactor(src)) c.drawnAs.blendSrc = kBlendSrcAlpha;
            if (!isBlendFactor(dst)) c.drawnAs.blendDst = kBlendOneMinusSrcAlpha;
            cases.push_back(c);
        }
    }
    // `c` over the opaque background.
    static DrawList listOf(const DrawCommand& c) {
        DrawList list;
        list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
        list.add(c);
        return list;
    }
};

struct Difference {
    double meanPerChannel = 0;  // mean absolute difference of R, G and B
    double closeShare = 0;      // share of pixels whose channels all differ by 16 levels or less
};

inline Difference compare(const render::Image& a, const render::Image& b) {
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
