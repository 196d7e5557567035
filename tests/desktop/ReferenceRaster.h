// An independent picture of a draw list to hold the CPU rasteriser to: a plain per-pixel rasteriser in
// floating point (the same fill rule, bilinear sampling and blend factors, none of the fixed-point,
// row-at-a-time or threaded paths), written to be obviously right rather than fast. Its alpha is blended
// like the colours; the comparisons read the colours only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Texture.h"
#include "fw/render/Picture.h"

namespace fw::drawtest {

namespace reference {

// Corners are snapped to 1/256 of a pixel, so the edge tests run on exact integers and two
// triangles sharing an edge agree about every pixel on it. The centre of pixel 3, for example,
// lies at 3 * 256 + 128 = 896.
constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;

// The member order matters: blend and sample step through the four floats from r by index, and
// factor numbers its channels the same way.
struct Rgba {
    float r, g, b, a;
};

struct Canvas {
    int width, height;
    std::vector<Rgba> px;  // 0..1, rows top to bottom
};

inline float factor(int f, const Rgba& src, const Rgba& dst, int channel) {
    auto ch = [channel](const Rgba& c) { return channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a; };
    switch (f) {
        case kBlendZero: return 0.f;
        case kBlendOne: return 1.f;
        case kBlendSrcColor: return ch(src);
        case kBlendOneMinusSrcColor: return 1.f - ch(src);
        case kBlendSrcAlpha: return src.a;
        case kBlendOneMinusSrcAlpha: return 1.f - src.a;
        case kBlendDstAlpha: return dst.a;
        case kBlendOneMinusDstAlpha: return 1.f - dst.a;
        case kBlendDstColor: return ch(dst);
        case kBlendOneMinusDstColor: return 1.f - ch(dst);
        default: return f == 0 ? 0.f : 1.f;
    }
}

// Both factors are taken from the unblended src and dst, so no channel sees another's result. With
// source alpha and one minus source alpha, a red of 1 at alpha 0.5 over 0.2 gives 0.5 + 0.1 = 0.6.
// The clamp makes additive blending saturate at 1.
inline Rgba blend(const Rgba& src, const Rgba& dst, int fs, int fd) {
    Rgba out;
    float* o = &out.r;
    const float* s = &src.r;
    const float* d = &dst.r;
    for (int c = 0; c < 4; ++c) {
        float v = s[c] * factor(fs, src, dst, c) + d[c] * factor(fd, src, dst, c);
        o[c] = std::clamp(v, 0.f, 1.f);
    }
    return out;
}

// Bilinear sample at texture coordinates (u, v), v down the stored image; edges clamped.
inline Rgba sample(const Texture& tex, float u, float v) {
    const int w = tex.width(), h = tex.height();
    const std::vector<uint8_t>& pix = tex.pixels();
    // A texture without enough pixels for its size gives opaque magenta instead of a read past the
    // end.
    if (w <= 0 || h <= 0 || pix.size() < size_t(w) * size_t(h) * 4) return {1.f, 0.f, 1.f, 1.f};
    // Texel centres lie at half positions, hence the 0.5: in a texture 4 wide, u = 0.5 gives x =
    // 1.5, an equal mix of texels 1 and 2.
    float x = u * float(w) - 0.5f;
    float y = v * float(h) - 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    float tx = x - fx, ty = y - fy;
    // Each neighbour is clamped on its own. At u = 0 the floor is -1, so both become texel 0 and
    // the weights no longer matter.
    int x0 = std::clamp(int(fx), 0, w - 1), x1 = std::clamp(int(fx) + 1, 0, w - 1);
    int y0 = std::clamp(int(fy), 0, h - 1), y1 = std::clamp(int(fy) + 1, 0, h - 1);
    auto texel = [&](int xx, int yy, int c) {
        return float(pix[(size_t(yy) * size_t(w) + size_t(xx)) * 4 + size_t(c)]);
    };
    Rgba out;
    float* o = &out.r;
    for (int c = 0; c < 4; ++c) {
        float top = texel(x0, y0, c) * (1 - tx) + texel(x1, y0, c) * tx;
        float bottom = texel(x0, y1, c) * (1 - tx) + texel(x1, y1, c) * tx;
        o[c] = (top * (1 - ty) + bottom * ty) / 255.f;
    }
    return out;
}

struct Vertex {
    int64_t x, y;  // fixed point, picture space (y down)
    float fx, fy;
    Vec2 uv;
};

// Twice the signed area of a, b and the point: positive when the three run clockwise on screen, y
// being down, and zero when the point is on the line.
inline int64_t edge(const Vertex& a, const Vertex& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// An edge owns the pixels exactly on it when it is a top or a left edge (for the winding used below).
inline bool ownsEdge(const Vertex& a, const Vertex& b) {
    int64_t dx = b.x - a.x, dy = b.y - a.y;
    return (dy == 0 && dx > 0) || dy < 0;
}

inline void drawTriangle(Canvas& canvas, Vertex v0, Vertex v1, Vertex v2, const DrawCommand& cmd) {
    int64_t area = edge(v0, v1, v2.x, v2.y);
    if (area == 0) return;
    // Swapping two corners gives either winding a positive area, which the inside test and
    // ownsEdge both rely on; mirrored quads are therefore drawn too.
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    int minX = int(std::max<int64_t>(0, std::min({v0.x, v1.x, v2.x}) >> kSubBits));
    int maxX = int(std::min<int64_t>(canvas.width - 1, std::max({v0.x, v1.x, v2.x}) >> kSubBits));
    int minY = int(std::max<int64_t>(0, std::min({v0.y, v1.y, v2.y}) >> kSubBits));
    int maxY = int(std::min<int64_t>(canvas.height - 1, std::max({v0.y, v1.y, v2.y}) >> kSubBits));
    if (minX > maxX || minY > maxY) return;

    // Each edge is numbered after the corner opposite it, so w0 / area is also the weight of v0 in
    // the interpolation below.
    const bool own0 = ownsEdge(v1, v2), own1 = ownsEdge(v2, v0), own2 = ownsEdge(v0, v1);
    const Rgba tint{cmd.color.r / 255.f, cmd.color.g / 255.f, cmd.color.b / 255.f, cmd.color.a / 255.f};
    const double inv = 1.0 / double(area);
    for (int y = minY; y <= maxY; ++y) {
        int64_t py = (int64_t(y) << kSubBits) + kSub / 2;
        for (int x = minX; x <= maxX; ++x) {
            int64_t px = (int64_t(x) << kSubBits) + kSub / 2;
            int64_t w0 = edge(v1, v2, px, py), w1 = edge(v2, v0, px, py), w2 = edge(v0, v1, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if ((w0 == 0 && !own0) || (w1 == 0 && !own1) || (w2 == 0 && !own2)) continue;
            Rgba src = tint;
            if (cmd.texture) {
                float b0 = float(double(w0) * inv), b1 = float(double(w1) * inv), b2 = float(double(w2) * inv);
                float u = v0.uv.x * b0 + v1.uv.x * b1 + v2.uv.x * b2;
                float v = v0.uv.y * b0 + v1.uv.y * b1 + v2.uv.y * b2;
                Rgba t = sample(*cmd.texture, u, v);
                src = {t.r * tint.r, t.g * tint.g, t.b * tint.b, t.a * tint.a};
            }
            Rgba& dst = canvas.px[size_t(y) * size_t(canvas.width) + size_t(x)];
            dst = blend(src, dst, cmd.blendSrc, cmd.blendDst);
        }
    }
}

}  // namespace reference

// Scales the design to the picture, turns y over and draws the commands in list order, since each
// blends over what is already there. At 480 x 800 a corner at y = 650 lands at 150. A size of zero
// or less gives an empty image.
inline render::Image referencePicture(const DrawList& list, int width, int height,
                                      Color4B clear = Color4B(0, 0, 0, 255), const Size& design = Size(480.f, 800.f)) {
    render::Image image;
    if (width <= 0 || height <= 0 || design.width <= 0 || design.height <= 0) return image;
    reference::Canvas canvas{width, height, {}};
    canvas.px.assign(size_t(width) * size_t(height),
                     reference::Rgba{clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, clear.a / 255.f});
    const float sx = float(width) / design.width, sy = float(height) / design.height;
    // Corners far outside the picture are clamped so the fixed-point products cannot overflow.
    const float limit = 1.0e6f;
    for (const DrawCommand& cmd : list.commands()) {
        reference::Vertex v[4];
        bool finite = true;
        for (int i = 0; i < 4; ++i) {
            float x = cmd.corners[i].x * sx;
            float y = (design.height - cmd.corners[i].y) * sy;
            // Tested before the clamp, which would turn an infinite corner into an ordinary far
            // one. One bad corner drops the whole quad.
            if (!std::isfinite(x) || !std::isfinite(y)) finite = false;
            x = std::clamp(x, -limit, limit);
            y = std::clamp(y, -limit, limit);
            v[i].fx = x;
            v[i].fy = y;
            v[i].x = int64_t(std::llround(double(x) * double(reference::kSub)));
            v[i].y = int64_t(std::llround(double(y) * double(reference::kSub)));
            v[i].uv = cmd.uvs[i];
        }
        if (!finite) continue;
        // The two halves share the diagonal from corner 0 to corner 2 and run along it in opposite
        // directions, so ownsEdge gives a pixel centre on it to just one of them. Otherwise a half
        // clear quad would blend twice there and show a seam.
        reference::drawTriangle(canvas, v[0], v[1], v[2], cmd);
        reference::drawTriangle(canvas, v[0], v[2], v[3], cmd);
    }
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    // The clear colour and blend both keep channels within 0..1, so the rounded values fit a byte:
    // 0.5 becomes 128.
    for (size_t i = 0; i < canvas.px.size(); ++i) {
        const reference::Rgba& c = canvas.px[i];
        image.rgba[i * 4 + 0] = uint8_t(std::lround(c.r * 255.f));
        image.rgba[i * 4 + 1] = uint8_t(std::lround(c.g * 255.f));
        image.rgba[i * 4 + 2] = uint8_t(std::lround(c.b * 255.f));
        image.rgba[i * 4 + 3] = uint8_t(std::lround(c.a * 255.f));
    }
    return image;
}

}  // namespace fw::drawtest
