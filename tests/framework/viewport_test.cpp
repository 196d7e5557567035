// The design's fit on a drawing surface: the uniform fit with its bands, the stretched fit, the mapping of
// surface pixels to design points and back, and window points on denser drawables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "FwTestSupport.h"
#include "fw/Viewport.h"

using namespace fw;

namespace {

const Size kDesign(480, 800);

struct FitCase {
    const char* what;
    int width, height;
    bool stretch;
    PixelRect rect;
};

TEST(ViewportTest, FitsTheDesignAsLargeAsItGoesCentredOrStretched) {
    const FitCase cases[] = {
        {"exactly the design", 480, 800, false, {0, 0, 480, 800}},
        {"twice the design (a dense screen)", 960, 1600, false, {0, 0, 960, 1600}},
        {"a wide browser tab: bands left and right", 1280, 800, false, {400, 0, 480, 800}},
        {"a square window", 800, 800, false, {160, 0, 480, 800}},
        {"a tall window: bands above and below", 480, 1000, false, {0, 100, 480, 800}},
        {"a phone in a browser", 390, 844, false, {0, 97, 390, 650}},
        {"an odd pixel left over goes to the right", 481, 800, false, {0, 0, 480, 800}},
        {"a minimised window counts as one pixel", 0, 0, false, {0, 0, 1, 1}},
        {"stretched over a wide tab", 1280, 800, true, {0, 0, 1280, 800}},
        {"stretched over a phone", 390, 844, true, {0, 0, 390, 844}},
    };
    for (const FitCase& c : cases) {
        Viewport v = fitDesign(kDesign, c.width, c.height, c.stretch);
        EXPECT_EQ(v.rect, c.rect) << c.what << ": got " << v.rect.x << "," << v.rect.y << " " << v.rect.width << "x"
                                  << v.rect.height;
    }
}

// A phone's system bars and cut-outs: the design is fitted into what they leave, centred there, and the
// inset pixels are band; insets that leave nothing are ignored on their axis.
TEST(ViewportTest, FitsInsideTheInsets) {
    struct InsetCase {
        const char* what;
        int width, height;
        bool stretch;
        Insets insets;
        PixelRect rect;
    };
    const InsetCase cases[] = {
        {"a tall phone, status and gesture bars", 1080, 2400, false, {0, 96, 0, 63}, {0, 316, 1080, 1800}},
        {"a dense tall phone", 1440, 3120, false, {0, 145, 0, 84}, {0, 390, 1440, 2400}},
        {"a phone as tall as the design: the bars shrink it", 720, 1200, false, {0, 48, 0, 48}, {29, 48, 662, 1104}},
        {"a cut-out on the left (turned phone)", 2400, 1080, false, {120, 0, 48, 0}, {912, 0, 648, 1080}},
        {"insets wider than the surface are ignored", 480, 1000, false, {300, 0, 300, 0}, {0, 100, 480, 800}},
        {"negative insets are ignored", 480, 1000, false, {0, -5, 0, 0}, {0, 100, 480, 800}},
        {"stretched inside the insets", 1080, 2400, true, {0, 96, 0, 63}, {0, 96, 1080, 2241}},
    };
    for (const InsetCase& c : cases) {
        Viewport v = fitDesign(kDesign, c.width, c.height, c.stretch, c.insets);
        EXPECT_EQ(v.rect, c.rect) << c.what << ": got " << v.rect.x << "," << v.rect.y << " " << v.rect.width << "x"
                                  << v.rect.height;
    }
}

// Over a spread of window shapes: one scale for both axes (within the rounding of one pixel), one side
// filling the surface, never cut, and the bands equal to a pixel.
TEST(ViewportTest, UniformFitKeepsTheShapeOnEverySurface) {
    for (int w = 1; w <= 2000; w += 37) {
        for (int h = 1; h <= 2000; h += 41) {
            Viewport v = fitDesign(kDesign, w, h, false);
            const PixelRect& r = v.rect;
            ASSERT_TRUE(r.width == w || r.height == h) << w << "x" << h;
            ASSERT_LE(r.x + r.width, w);
            ASSERT_LE(r.y + r.height, h);
            ASSERT_LE(std::abs((w - r.width) - 2 * r.x), 1) << w << "x" << h;
            ASSERT_LE(std::abs((h - r.height) - 2 * r.y), 1) << w << "x" << h;
            if (r.width > 1 && r.height > 1) {
                const double scale = double(r.width) / kDesign.width;
                ASSERT_LE(std::fabs(scale * kDesign.height - r.height), 1.0) << w << "x" << h;
            }
        }
    }
}

TEST(ViewportTest, SurfacePixelsMapToDesignPointsAndBack) {
    Viewport v = fitDesign(kDesign, 1280, 800, false);
    struct Point {
        Vec2 pixel, design;
        bool shown;
    };
    const Point points[] = {
        {{400, 0}, {0, 800}, true},        // the design's top left corner
        {{880, 800}, {480, 0}, true},      // its bottom right corner
        {{640, 400}, {240, 400}, true},    // the centre
        {{399, 400}, {-1, 400}, false},    // just inside the left band
        {{100, 700}, {-300, 100}, false},  // deep in the left band
        {{1200, 400}, {800, 400}, false},  // the right band
    };
    for (const Point& p : points) {
        Vec2 d = v.pixelToDesign(p.pixel);
        EXPECT_NEAR(d.x, p.design.x, 1e-3) << p.pixel.x << "," << p.pixel.y;
        EXPECT_NEAR(d.y, p.design.y, 1e-3) << p.pixel.x << "," << p.pixel.y;
        EXPECT_EQ(v.showsPixel(p.pixel), p.shown) << p.pixel.x << "," << p.pixel.y;
        Vec2 back = v.designToPixel(d);
        EXPECT_NEAR(back.x, p.pixel.x, 1e-3);
        EXPECT_NEAR(back.y, p.pixel.y, 1e-3);
    }
    EXPECT_TRUE(v.hasBands());
    EXPECT_EQ(v.rectBottomUp(), 0);
    Viewport tall = fitDesign(kDesign, 480, 1000, false);
    EXPECT_EQ(tall.rectBottomUp(), 100);
    EXPECT_FALSE(fitDesign(kDesign, 1280, 800, true).hasBands());
}

// A HiDPI window: pointer positions come in points, the drawable has twice the pixels.
TEST(ViewportTest, WindowPointsBecomeDrawablePixels) {
    EXPECT_EQ(windowPointToPixel(Vec2(640, 400), Size(1280, 800), 2560, 1600), Vec2(1280, 800));
    EXPECT_EQ(windowPointToPixel(Vec2(10, 20), Size(480, 800), 480, 800), Vec2(10, 20));
    EXPECT_EQ(windowPointToPixel(Vec2(10, 20), Size(0, 0), 480, 800), Vec2(10, 20));
    Viewport v = fitDesign(kDesign, 2560, 1600, false);
    Vec2 d = v.pixelToDesign(windowPointToPixel(Vec2(640, 400), Size(1280, 800), 2560, 1600));
    EXPECT_NEAR(d.x, 240, 1e-3);
    EXPECT_NEAR(d.y, 400, 1e-3);
}

class DirectorViewportTest : public fwtest::FwTest {};

// The director fits the design on the platform's surface as the platform asks: uniformly unless it
// stretches.
TEST_F(DirectorViewportTest, TheDirectorFollowsThePlatformsSurfaceAndStretch) {
    platform().surfaceSize = Size(1280, 800);
    EXPECT_EQ(director().getViewport().rect, (PixelRect{400, 0, 480, 800}));
    Vec2 p = director().convertSurfaceToDesign(Vec2(640, 400));
    EXPECT_EQ(p, Vec2(240, 400));
    platform().stretch = true;
    p = director().convertSurfaceToDesign(Vec2(640, 400));
    EXPECT_EQ(p, Vec2(240, 400));
    p = director().convertSurfaceToDesign(Vec2(1280, 0));
    EXPECT_EQ(p, Vec2(480, 800));
    // A phone's bars: a touch maps into the design fitted between them.
    platform().stretch = false;
    platform().surfaceSize = Size(1080, 2400);
    platform().insets = Insets{0, 96, 0, 63};
    EXPECT_EQ(director().convertSurfaceToDesign(Vec2(540, 316)), Vec2(240, 800));
    platform().insets = Insets{};
}

}  // namespace
