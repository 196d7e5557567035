// The double-resolution set against the ordinary one, both drawn by the software rasteriser on a 960 x 1600
// picture (the design at twice its size): the same picture, and the sharp set measurably sharper along the
// bubbles' edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "fw/DrawList.h"
#include "fw/Files.h"
#include "fw/Sprite.h"
#include "fw/render/Picture.h"

namespace {

using fw::render::Image;

constexpr int kWidth = 960, kHeight = 1600;  // pixels: the 480 x 800 design at twice its size
constexpr float kBubble = 46.f;              // points across
constexpr float kRowY = 560.f;               // the bubbles' row, design points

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
// the frame over it all, from the set of the given scale.
Image drawField(float contentScale) {
    clearCaches();
    fw::setContentScale(contentScale);
    Image image;
    if (!fw::SpriteFrameCache::instance().addSpriteFramesWithFile("bubblegameplay.plist")) return image;
    fw::DrawList list;
    addSprite(list, "spritebg1.png", 240, 400);
    for (int k = 0; k < 7; ++k) addSprite(list, "bubble_" + std::to_string(k) + ".png", 56.f + 58.f * float(k), kRowY);
    addSprite(list, "cannon.png", 240, 150);
    addSprite(list, "gameplayk.png", 240, 400);
    image = fw::render::rasterize(list, kWidth, kHeight);
    fw::setContentScale(1.f);
    clearCaches();
    return image;
}

int luma(const Image& img, int x, int y) {
    const fw::Color4B c = img.pixel(x, y);
    return (c.r * 3 + c.g * 6 + c.b) / 10;
}

// Detail of the finest scale: the mean absolute Laplacian of the brightness over the bubbles' row.
double rowDetail(const Image& img) {
    const int top = int((800.f - kRowY - kBubble) * 2.f), bottom = int((800.f - kRowY + kBubble) * 2.f);
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 1; x + 1 < img.width; ++x, ++n)
            sum += std::abs(4 * luma(img, x, y) - luma(img, x - 1, y) - luma(img, x + 1, y) - luma(img, x, y - 1) -
                            luma(img, x, y + 1));
    return sum / n;
}

double meanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

}  // namespace

TEST(SharpSet, DrawsTheSamePictureWithFinerDetail) {
    fw::setResourceRoot(QV_RESOURCES);
    const Image ordinary = drawField(1.f);
    const Image sharp = drawField(fw::kHdScale);
    ASSERT_EQ(ordinary.width, kWidth);
    ASSERT_EQ(sharp.width, kWidth);
    ASSERT_EQ(sharp.height, kHeight);

    // The same picture: on average a few levels of 255 apart (the sharp set differs at the edges only).
    const double difference = meanDifference(ordinary, sharp);
    EXPECT_LT(difference, 3.0);

    // Sharper: the ordinary set, magnified twice, has lost its finest detail; the sharp set keeps it.
    const double soft = rowDetail(ordinary), crisp = rowDetail(sharp);
    EXPECT_GT(crisp, soft * 1.3) << "detail along the bubbles: ordinary " << soft << ", sharp " << crisp;
    std::printf("mean difference %.2f of 255; detail along the bubbles %.2f (1x) and %.2f (2x)\n", difference, soft,
                crisp);
}
