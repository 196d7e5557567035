// Pictures of the CPU rasteriser: coverage, the fill rule, bilinear texture sampling, the blend modes and
// the PNG they are written to. The picture is opaque, as the window that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/Viewport.h"
#include "fw/automation/Screenshot.h"
#include "fw/render/CpuRenderer.h"

using fw::Color4B;
using fw::DrawCommand;
using fw::DrawList;
using fw::Vec2;
using fw::render::Image;
using fw::render::rasterize;

namespace {

// An axis-aligned quad over [x0, x1] x [y0, y1] in design points.
DrawCommand quad(float x0, float y0, float x1, float y1, Color4B color, const fw::Texture* texture = nullptr) {
    DrawCommand c;
    c.texture = texture;
    c.corners[0] = Vec2(x0, y0);
    c.corners[1] = Vec2(x1, y0);
    c.corners[2] = Vec2(x1, y1);
    c.corners[3] = Vec2(x0, y1);
    // v runs down the stored image: the top of the quad shows row 0.
    c.uvs[0] = Vec2(0, 1);
    c.uvs[1] = Vec2(1, 1);
    c.uvs[2] = Vec2(1, 0);
    c.uvs[3] = Vec2(0, 0);
    c.color = color;
    return c;
}

::testing::AssertionResult near(Color4B got, Color4B want, int tolerance = 1) {
    auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a) << ") want ("
               << int(want.r) << "," << int(want.g) << "," << int(want.b) << "," << int(want.a) << ")";
    return ::testing::AssertionSuccess();
}

// A 2 x 2 texture: red, green on the top row; blue, white below.
fw::Texture* fourColours() {
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    fw::Texture* t = fw::Texture::createFromPixels(2, 2, px, "four");
    t->retain();
    return t;
}

const Color4B kBlack(0, 0, 0, 255);

}  // namespace

TEST(HeadlessRaster, SolidQuadCoversExactlyItsPixels) {
    DrawList list;
    list.add(quad(10, 20, 30, 60, Color4B(200, 100, 50, 255)));
    Image img = rasterize(list, 480, 800);
    ASSERT_EQ(img.width, 480);
    ASSERT_EQ(img.height, 800);
    // Design y 20..60 is picture rows 740..779; x 10..29 columns.
    EXPECT_TRUE(near(img.pixel(10, 740), Color4B(200, 100, 50, 255), 0));
    EXPECT_TRUE(near(img.pixel(29, 779), Color4B(200, 100, 50, 255), 0));
    EXPECT_TRUE(near(img.pixel(9, 760), kBlack, 0));
    EXPECT_TRUE(near(img.pixel(30, 760), kBlack, 0));
    EXPECT_TRUE(near(img.pixel(20, 739), kBlack, 0));
    EXPECT_TRUE(near(img.pixel(20, 780), kBlack, 0));
    EXPECT_TRUE(near(img.pixelAtDesign(20, 40), Color4B(200, 100, 50, 255), 0));
    int covered = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) covered += img.pixel(x, y).r != 0;
    EXPECT_EQ(covered, 20 * 40);
}

TEST(HeadlessRaster, HalfTransparentNeighboursAndDiagonalsAreBlendedOnce) {
    // Two half-transparent quads side by side, and a rotated one: any pixel blended twice would be
    // brighter than 128.
    DrawList list;
    list.add(quad(0, 0, 100, 100, Color4B(255, 255, 255, 128)));
    list.add(quad(100, 0, 200, 100, Color4B(255, 255, 255, 128)));
    DrawCommand rotated = quad(0, 0, 1, 1, Color4B(255, 255, 255, 128));
    rotated.corners[0] = Vec2(300, 200);
    rotated.corners[1] = Vec2(370.7f, 270.7f);
    rotated.corners[2] = Vec2(300, 341.4f);
    rotated.corners[3] = Vec2(229.3f, 270.7f);
    list.add(rotated);
    Image img = rasterize(list, 480, 800);
    int maxR = 0, covered = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            int r = img.pixel(x, y).r;
            maxR = std::max(maxR, r);
            covered += r != 0;
        }
    EXPECT_EQ(maxR, 128);
    // 200 x 100 plus the rotated square of side 100 (within a pixel row or two on its slanted edges).
    EXPECT_NEAR(covered, 20000 + 10000, 150);
}

TEST(HeadlessRaster, TexturedQuadSamplesBilinearly) {
    fw::Texture* tex = fourColours();
    DrawList list;
    list.add(quad(0, 0, 100, 100, Color4B(255, 255, 255, 255), tex));
    Image img = rasterize(list, 480, 800);
    // Corners sit on the texel centres' clamped area: pure colours.
    EXPECT_TRUE(near(img.pixelAtDesign(2, 98), Color4B(255, 0, 0, 255)));      // top left: red
    EXPECT_TRUE(near(img.pixelAtDesign(98, 98), Color4B(0, 255, 0, 255)));     // top right: green
    EXPECT_TRUE(near(img.pixelAtDesign(2, 2), Color4B(0, 0, 255, 255)));       // bottom left: blue
    EXPECT_TRUE(near(img.pixelAtDesign(98, 2), Color4B(255, 255, 255, 255)));  // bottom right: white
    // The centre mixes all four equally.
    Color4B mid = img.pixel(50, 750);
    EXPECT_NEAR(mid.r, 128, 4);
    EXPECT_NEAR(mid.g, 128, 4);
    EXPECT_NEAR(mid.b, 128, 4);
    // Half-way down the left edge: red and blue.
    EXPECT_TRUE(near(img.pixel(0, 750), Color4B(128, 0, 128, 255), 4));
    tex->release();
}

TEST(HeadlessRaster, ColourTintsTheTextureAndOpacityBlends) {
    fw::Texture* tex = fourColours();
    DrawList list;
    list.add(quad(0, 0, 480, 800, Color4B(0, 0, 200, 255)));
    list.add(quad(0, 0, 100, 100, Color4B(255, 128, 255, 128), tex));
    Image img = rasterize(list, 480, 800);
    // White texel tinted (255,128,255) at half alpha over (0,0,200).
    EXPECT_TRUE(near(img.pixelAtDesign(98, 2), Color4B(128, 64, 228, 255), 2));
    tex->release();
}

TEST(HeadlessRaster, BlendModes) {
    struct Case {
        const char* name;
        int src, dst;
        Color4B expected;
    } cases[] = {
        {"normal", fw::kBlendSrcAlpha, fw::kBlendOneMinusSrcAlpha, Color4B(150, 25, 50, 255)},
        {"additive", fw::kBlendSrcAlpha, fw::kBlendOne, Color4B(200, 50, 100, 255)},
        {"premultiplied", fw::kBlendOne, fw::kBlendOneMinusSrcAlpha, Color4B(250, 25, 50, 255)},
        {"multiply", fw::kBlendDstColor, fw::kBlendZero, Color4B(78, 0, 0, 255)},
        {"replace", fw::kBlendOne, fw::kBlendZero, Color4B(200, 0, 0, 255)},
        {"screen", fw::kBlendOne, fw::kBlendOneMinusSrcColor, Color4B(222, 50, 100, 255)},
        {"destination alpha: the picture is opaque", fw::kBlendDstAlpha, fw::kBlendOneMinusDstAlpha,
         Color4B(200, 0, 0, 255)},
        {"an unknown factor: alpha blending", 0x1234, fw::kBlendOneMinusSrcAlpha, Color4B(150, 25, 50, 255)},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.add(quad(0, 0, 10, 10, Color4B(100, 50, 100, 255)));  // the destination
        DrawCommand top = quad(0, 0, 10, 10, Color4B(200, 0, 0, 128));
        top.blendSrc = c.src;
        top.blendDst = c.dst;
        list.add(top);
        Image img = rasterize(list, 480, 800, Color4B(0, 0, 0, 255));
        EXPECT_TRUE(near(img.pixelAtDesign(5, 5), c.expected, 2)) << c.name;
    }
}

TEST(HeadlessRaster, ScaledPictureKeepsProportions) {
    DrawList list;
    list.add(quad(240, 400, 480, 800, Color4B(10, 20, 30, 255)));  // the top-right quarter
    Image img = rasterize(list, 240, 400);
    ASSERT_EQ(img.width, 240);
    EXPECT_TRUE(near(img.pixel(120, 0), Color4B(10, 20, 30, 255), 0));
    EXPECT_TRUE(near(img.pixel(239, 199), Color4B(10, 20, 30, 255), 0));
    EXPECT_TRUE(near(img.pixel(119, 0), kBlack, 0));
    EXPECT_TRUE(near(img.pixel(120, 200), kBlack, 0));
}

TEST(HeadlessRaster, DegenerateAndFarAwayQuadsDrawNothing) {
    DrawList list;
    list.add(quad(10, 10, 10, 50, Color4B(255, 0, 0, 255)));          // zero width
    list.add(quad(1e9f, 1e9f, 2e9f, 2e9f, Color4B(255, 0, 0, 255)));  // far off the picture
    DrawCommand nan = quad(0, 0, 100, 100, Color4B(255, 0, 0, 255));
    nan.corners[2] = Vec2(std::nanf(""), 0);
    list.add(nan);
    Image img = rasterize(list, 48, 80);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) ASSERT_TRUE(near(img.pixel(x, y), kBlack, 0)) << x << "," << y;
}

TEST(HeadlessRaster, WritesAPngThatDecodesToTheSamePixels) {
    fw::Texture* tex = fourColours();
    DrawList list;
    list.add(quad(0, 0, 480, 800, Color4B(255, 255, 255, 255), tex));
    Image img = rasterize(list, 48, 80);
    std::string path = (std::filesystem::temp_directory_path() / "qv_raster_test.png").string();
    ASSERT_TRUE(fw::automation::writePng(img, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fw::Texture* back = fw::Texture::createFromBytes(bytes, path);
    ASSERT_NE(back, nullptr);
    back->retain();
    ASSERT_EQ(back->width(), 48);
    ASSERT_EQ(back->height(), 80);
    EXPECT_EQ(back->pixels(), img.rgba);
    back->release();
    tex->release();
    std::filesystem::remove(path);
    EXPECT_FALSE(fw::automation::writePng(img, "/nonexistent/folder/x.png"));
}

// A large picture is drawn in bands of rows on several threads: the very bytes one thread draws, turned,
// scaled, tinted and blended pictures across the bands' edges included.
TEST(HeadlessRaster, BandsOnSeveralThreadsDrawWhatOneThreadDraws) {
    fw::Texture* tex = fourColours();
    DrawList list;
    list.add(quad(0, 0, 480, 800, Color4B(255, 255, 255, 255), tex));
    for (int i = 0; i < 12; ++i) {
        DrawCommand c = quad(20.f + 35.f * float(i), 30.f + 60.f * float(i), 120.f + 35.f * float(i),
                             200.f + 60.f * float(i), Color4B(200, uint8_t(20 * i), 90, uint8_t(90 + 10 * i)), tex);
        c.corners[2].x += 25.f;  // a slanted side: drawn as triangles
        if (i % 3 == 1) c.blendDst = fw::kBlendOne;
        list.add(c);
    }
    fw::render::CpuRenderer one, many;
    const fw::Viewport fit = fw::fitDesign(fw::Size(480, 800), 1080, 1800, false);
    one.setFit(fit);
    many.setFit(fit);
    one.setThreads(1);
    many.setThreads(4);
    one.drawFrame(list);
    many.drawFrame(list);
    std::vector<uint8_t> a, b;
    int w = 0, h = 0;
    ASSERT_TRUE(one.readPixels(a, w, h));
    ASSERT_TRUE(many.readPixels(b, w, h));
    EXPECT_EQ(a, b);
    tex->release();
}
