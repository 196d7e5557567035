// The double-resolution set against the ordinary one, both drawn by the CPU rasteriser with the design at
// several sizes: the same picture, and which of the two is the sharper along the bubbles' edges.
//
// Sharper is measured two ways over the row of bubbles: the detail of the finest scale (the mean absolute
// Laplacian of the brightness), and the distance from the ideal picture at that size (the sharp set at its
// own size, averaged down over each pixel's area), so that the aliasing of a picture drawn smaller than
// its texels does not pass for detail. The sharp set is shown from the drawn scale kHdFromDrawnScale on:
// the smallest scale at which it wins on both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Sprite.h"
#include "fw/render/Picture.h"

namespace {

using fw::render::Image;

constexpr float kBubble = 46.f;  // points across
constexpr float kRowY = 560.f;   // the bubbles' row, design points

void clearCaches() {
    fw::SpriteFrameCache::instance().removeAll();
    fw::TextureCache::instance().removeAll();
}

void addSprite(fw::DrawList& list, const std::string& frame, float x, float y) {
    fw::Sprite* s = fw::Sprite::createWithSpriteFrameName(frame);
    ASSERT_NE(s, nullptr) << frame;
    s->setPosition(fw::Vec2(x, y));
    s->visit(list, fw::Affine::identity(), 1.f);
}

// A play field's worth of the real pictures: the world behind it, a row of every bubble, the cannon and
// the frame over it all, from the set of the given scale, with the design drawn at `drawnScale`.
Image drawField(float contentScale, float drawnScale) {
    clearCaches();
    fw::setContentScale(contentScale);
    Image image;
    if (!fw::SpriteFrameCache::instance().addSpriteFramesWithFile("bubblegameplay.plist")) return image;
    fw::DrawList list;
    addSprite(list, "spritebg1.png", 240, 400);
    for (int k = 0; k < 7; ++k) addSprite(list, "bubble_" + std::to_string(k) + ".png", 56.f + 58.f * float(k), kRowY);
    addSprite(list, "cannon.png", 240, 150);
    addSprite(list, "gameplayk.png", 240, 400);
    image = fw::render::rasterize(list, int(std::lround(480 * drawnScale)), int(std::lround(800 * drawnScale)));
    fw::setContentScale(1.f);
    clearCaches();
    return image;
}

// `source` averaged down to width x height, each pixel the mean of the source area it covers.
Image areaAverage(const Image& source, int width, int height) {
    // One axis at a time: the weight of every source index in every target index.
    auto weights = [](int from, int to) {
        std::vector<std::vector<std::pair<int, double>>> w(static_cast<size_t>(to));
        const double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            const double a = i * step, b = (i + 1) * step;
            for (int j = int(std::floor(a)); j < int(std::ceil(b)) && j < from; ++j) {
                const double cover = std::min(b, double(j + 1)) - std::max(a, double(j));
                if (cover > 0) w[size_t(i)].push_back({j, cover / step});
            }
        }
        return w;
    };
    const auto wx = weights(source.width, width), wy = weights(source.height, height);
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 4; ++ch) {
                double sum = 0;
                for (auto [sy, fy] : wy[size_t(y)])
                    for (auto [sx, fx] : wx[size_t(x)])
                        sum += fx * fy * source.rgba[(size_t(sy) * size_t(source.width) + size_t(sx)) * 4 + size_t(ch)];
                out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(ch)] = uint8_t(std::lround(sum));
            }
    return out;
}

int luma(const Image& img, int x, int y) {
    const fw::Color4B c = img.pixel(x, y);
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

// The picture rows of the bubbles' row.
std::pair<int, int> rowOfBubbles(const Image& img) {
    const float scale = float(img.height) / 800.f;
    return {int((800.f - kRowY - kBubble) * scale), int((800.f - kRowY + kBubble) * scale)};
}

// Detail of the finest scale: the mean absolute Laplacian of the brightness over the bubbles' row.
double rowDetail(const Image& img) {
    const auto [top, bottom] = rowOfBubbles(img);
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 1; x + 1 < img.width; ++x, ++n)
            sum += std::abs(4 * luma(img, x, y) - luma(img, x - 1, y) - luma(img, x + 1, y) - luma(img, x, y - 1) -
                            luma(img, x, y + 1));
    return sum / n;
}

// The mean absolute difference of the brightness from the ideal picture over the bubbles' row.
double rowError(const Image& img, const Image& ideal) {
    const auto [top, bottom] = rowOfBubbles(img);
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < img.width; ++x, ++n) sum += std::abs(luma(img, x, y) - luma(ideal, x, y));
    return sum / n;
}

double meanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

}  // namespace

TEST(SharpSet, IsShownFromTheScaleAtWhichItIsTheSharper) {
    fw::setResourceRoot(QV_RESOURCES);
    // The sharp set at its own size: every texel one pixel, the finest picture there is.
    const Image finest = drawField(fw::kHdScale, fw::kHdScale);
    ASSERT_EQ(finest.width, 960);
    struct Measured {
        float scale;
        double detailOrdinary, detailSharp, errorOrdinary, errorSharp;
    };
    std::vector<Measured> measured;
    for (float scale : {1.2f, 1.35f, 1.5f, 2.f}) {
        SCOPED_TRACE(scale);
        const Image ordinary = drawField(1.f, scale), sharp = drawField(fw::kHdScale, scale);
        ASSERT_EQ(ordinary.width, int(std::lround(480 * scale)));
        ASSERT_EQ(sharp.height, ordinary.height);
        // The same picture: on average a few levels of 255 apart (the sets differ at the edges only).
        EXPECT_LT(meanDifference(ordinary, sharp), 3.0);
        const Image ideal = areaAverage(finest, ordinary.width, ordinary.height);
        measured.push_back(
            {scale, rowDetail(ordinary), rowDetail(sharp), rowError(ordinary, ideal), rowError(sharp, ideal)});
    }
    float firstSharper = 0;
    for (const Measured& m : measured) {
        std::printf(
            "drawn at %.2fx: detail along the bubbles %.2f (ordinary) and %.2f (sharp); from the ideal "
            "%.2f and %.2f levels\n",
            m.scale, m.detailOrdinary, m.detailSharp, m.errorOrdinary, m.errorSharp);
        const bool sharper = m.detailSharp > m.detailOrdinary && m.errorSharp < m.errorOrdinary;
        if (sharper && firstSharper == 0) firstSharper = m.scale;
        // The sharp set is shown exactly where it is the sharper of the two.
        EXPECT_EQ(fw::contentScaleForDrawnScale(m.scale) == fw::kHdScale, sharper) << "drawn at " << m.scale;
    }
    // The rule starts at the smallest of these scales where the sharp set wins (they start at 1.2: below
    // it the ordinary set is drawn nearly at its own size, and four times the pixels buy little).
    EXPECT_FLOAT_EQ(fw::kHdFromDrawnScale, firstSharper);
    // Magnified twice, the ordinary set has lost its finest detail; the sharp set keeps it.
    EXPECT_GT(measured.back().detailSharp, measured.back().detailOrdinary * 1.3);
}
