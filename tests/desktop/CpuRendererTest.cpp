// The CPU rasteriser against the independent reference (ReferenceRaster.h), its partial redraws against
// whole ones, its bands of rows on several threads against one, its fill rule on shared edges, and bad
// commands. No display needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "ReferenceRaster.h"
#include "fw/Log.h"
#include "fw/Viewport.h"
#include "fw/render/CpuRenderer.h"

using namespace fw;
using namespace fw::drawtest;

namespace {

const Size kDesign(480.f, 800.f);
const Color4B kClear(0, 0, 0, 255);

render::Image drawn(render::CpuRenderer& renderer, const DrawList& list) {
    renderer.drawFrame(list);
    render::Image image;
    EXPECT_TRUE(renderer.readPixels(image.rgba, image.width, image.height));
    return image;
}

render::Image drawnAlone(const DrawList& list, const Viewport& fit = fitDesign(kDesign, 480, 800, false)) {
    render::CpuRenderer renderer;
    renderer.setFit(fit);
    renderer.setClearColor(kClear);
    return drawn(renderer, list);
}

// The largest difference in any colour channel of any pixel.
int worstChannel(const render::Image& a, const render::Image& b) {
    if (a.rgba.size() != b.rgba.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

}  // namespace

// Every kind of command (DrawFixtures.h) drawn as the independent reference draws it; a factor that is
// none of the known ones exactly as the command it stands for (ordinary alpha blending on that side).
TEST(CpuRenderer, EveryKindOfCommandDrawsTheReferencePicture) {
    const CommandKinds kinds;
    for (const CommandKinds::Case& c : kinds.cases) {
        SCOPED_TRACE(c.name);
        const render::Image got = drawnAlone(kinds.listOf(c.command));
        const render::Image reference = referencePicture(kinds.listOf(c.drawnAs), 480, 800, kClear, kDesign);
        const Difference d = compare(got, reference);
        EXPECT_LT(d.meanPerChannel, 0.5);
        EXPECT_GT(d.closeShare, 0.999);
        if (!(c.command == c.drawnAs)) {
            EXPECT_EQ(got.rgba, drawnAlone(kinds.listOf(c.drawnAs)).rgba);
        }
    }
}

// Every kind of command, with small changes here and there over it: each partial redraw (boxes that cut
// through the command, so its rows start and end anywhere) gives exactly the whole picture.
TEST(CpuRenderer, EveryKindRedrawnInPartsGivesTheWholePicture) {
    const CommandKinds kinds;
    for (const CommandKinds::Case& c : kinds.cases) {
        SCOPED_TRACE(c.name);
        render::CpuRenderer renderer;
        renderer.setClearColor(kClear);
        for (int step = 0; step < 6; ++step) {
            DrawList list = CommandKinds::listOf(c.command);
            const float x = 150.f + float(step) * 23.7f, y = 280.f + float(step) * 31.3f;
            list.add(quad(nullptr, x, y, 9, 7, 0, Color4B(255, 255, 255, 255)));
            const render::Image partial = drawn(renderer, list);
            ASSERT_EQ(worstChannel(partial, drawnAlone(list)), 0) << "step " << step;
        }
    }
}

// The bands of rows on several threads draw the very picture one thread draws, for whole frames and for
// large boxes drawn again, on pictures big enough to be split.
TEST(CpuRenderer, BandsOnSeveralThreadsDrawWhatOneThreadDraws) {
    const CommandKinds kinds;
    DrawList list;
    for (const CommandKinds::Case& c : kinds.cases) list.add(c.command);
    DrawList moved = list;
    moved.add(quad(kinds.big.get(), 240, 400, 300, 460, 7, Color4B(255, 255, 255, 200)));
    for (const Viewport& fit : {fitDesign(kDesign, 1080, 1800, false), fitDesign(kDesign, 1920, 1080, false)}) {
        SCOPED_TRACE(std::to_string(fit.surfaceWidth));
        render::CpuRenderer one, many;
        one.setFit(fit);
        many.setFit(fit);
        one.setThreads(1);
        many.setThreads(4);
        ASSERT_GE(double(fit.rect.width) * fit.rect.height, render::CpuRenderer::kBandedPixels);
        for (const DrawList* l : {&list, &moved, &list}) {
            const render::Image a = drawn(one, *l), b = drawn(many, *l);
            ASSERT_EQ(a.rgba, b.rgba);
        }
    }
}

TEST(CpuRenderer, ThePictureKeepsItsShapeBetweenBandsOnAnyWindow) {
    RefPtr<Texture> big = texture("big", 120, 90, false);
    DrawList list;
    list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
    list.add(quad(big.get(), 240, 400, 240, 180, 12, Color4B()));
    for (auto [w, h] : {std::pair{1280, 800}, {480, 1000}, {700, 1300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Viewport fit = fitDesign(kDesign, w, h, false);
        const render::Image got = drawnAlone(list, fit);
        ASSERT_EQ(got.width, w);
        ASSERT_EQ(got.height, h);
        // The design's rectangle is the rasteriser's picture at that size.
        const render::Image reference = referencePicture(list, fit.rect.width, fit.rect.height, kClear, kDesign);
        render::Image inside;
        inside.width = fit.rect.width;
        inside.height = fit.rect.height;
        for (int y = 0; y < fit.rect.height; ++y) {
            const auto row = got.rgba.begin() + long((size_t(y + fit.rect.y) * size_t(w) + size_t(fit.rect.x)) * 4);
            inside.rgba.insert(inside.rgba.end(), row, row + long(size_t(fit.rect.width) * 4));
        }
        EXPECT_LT(compare(inside, reference).meanPerChannel, 0.5);
        // The bands are the band colour, the rim along the design a little lighter.
        if (fit.rect.x > 4) {
            EXPECT_EQ(got.pixel(0, h / 2), Color4B(18, 22, 40, 255));
            EXPECT_EQ(got.pixel(fit.rect.x - 1, h / 2), Color4B(42, 46, 64, 255));
        } else {
            EXPECT_EQ(got.pixel(w / 2, 0), Color4B(18, 22, 40, 255));
            EXPECT_EQ(got.pixel(w / 2, fit.rect.y - 1), Color4B(42, 46, 64, 255));
        }
    }
}

// Which pixels a quad covers is exactly GL's rule (pixel centres, top and left edges included), for
// upright quads drawn a row at a time as for turned ones drawn as triangles.
TEST(CpuRenderer, CoversExactlyThePixelsTheRasteriserCovers) {
    DrawList list;
    const float positions[] = {100.f, 100.5f, 100.25f, 99.875f, 100.00390625f, 100.75f};
    float y = 40;
    for (float x : positions) {
        for (float size : {10.f, 10.5f, 11.25f, 0.5f}) {
            list.add(quad(nullptr, x, y, size, size * 1.5f, 0, Color4B(255, 255, 255, 255)));
            list.add(quad(nullptr, x + 150, y, size, size * 1.5f, 45, Color4B(255, 255, 255, 255)));
            list.add(quad(nullptr, x + 300, y, size, size * 1.5f, 90, Color4B(255, 255, 255, 255)));
            y += 30;
        }
    }
    const render::Image reference = referencePicture(list, 480, 800, kClear, kDesign);
    EXPECT_EQ(worstChannel(drawnAlone(list), reference), 0);
}

// Two triangles of a quad, and quads side by side, share edges: a pixel on an edge belongs to exactly
// one of them, so light added by each shows no seam, neither brighter nor darker.
TEST(CpuRenderer, SharedEdgesCoverEachPixelOnce) {
    DrawList list;
    const Color4B light(200, 200, 200, 128);
    for (int i = 0; i < 6; ++i)  // turned tiles edge to edge across the picture, on fractional positions
        list.add(quad(nullptr, 100.3f + float(i) * 50.f, 400.7f, 50, 300, 0, light, kBlendSrcAlpha, kBlendOne));
    list.add(quad(nullptr, 240.2f, 150.4f, 200, 100, 33, light, kBlendSrcAlpha, kBlendOne));
    const render::Image got = drawnAlone(list);
    std::vector<int> seen;
    for (size_t i = 0; i < got.rgba.size(); i += 4)
        if (got.rgba[i] != 0 && std::find(seen.begin(), seen.end(), got.rgba[i]) == seen.end())
            seen.push_back(got.rgba[i]);
    EXPECT_EQ(seen.size(), 1u) << "a pixel was drawn twice or half";
}

TEST(CpuRenderer, PartialRedrawsGiveTheSamePictureAsWholeOnes) {
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    auto scene = [&](float shift) {
        DrawList list;
        list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
        list.add(quad(ramp.get(), 200 + shift, 500, 300, 150, 30 + shift, Color4B()));
        list.add(quad(ring.get(), 100, 100 + shift * 3, 40, 40, 0, Color4B(255, 255, 255, 200)));
        list.add(quad(nullptr, 400, 700, 60, 60, 0, Color4B(255, 0, 0, 255)));
        return list;
    };
    for (const Viewport& fit : {fitDesign(kDesign, 480, 800, false), fitDesign(kDesign, 1280, 800, false)}) {
        SCOPED_TRACE(std::to_string(fit.surfaceWidth));
        render::CpuRenderer renderer;
        renderer.setFit(fit);
        renderer.setClearColor(kClear);
        for (int step = 0; step < 12; ++step) {
            const DrawList list = scene(float(step) * 1.37f);
            const render::Image partial = drawn(renderer, list);
            EXPECT_EQ(worstChannel(partial, drawnAlone(list, fit)), 0) << "step " << step;
            if (step > 0) {
                // Only the moving pictures' boxes were drawn and need showing, never the corner square.
                EXPECT_LT(renderer.redrawnShare(), 0.6f);
                for (const PixelRect& r : renderer.changedPixels())
                    EXPECT_FALSE(r.x + r.width > fit.rect.x + 370 && r.y < fit.rect.y + 130) << "step " << step;
            }
        }
    }
}

// Scenes that change at random from frame to frame (pictures moving, turning, fading, appearing and going,
// every blend, places far outside): each partial redraw gives exactly the whole picture.
TEST(CpuRenderer, RandomChangesRedrawnInPartsGiveTheWholePicture) {
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    RefPtr<Texture> fade = fading(64, 50);
    const Texture* pictures[] = {nullptr, ramp.get(), ring.get(), fade.get()};
    const int blends[][2] = {{kBlendSrcAlpha, kBlendOneMinusSrcAlpha},
                             {kBlendSrcAlpha, kBlendOne},
                             {kBlendOne, kBlendOneMinusSrcAlpha},
                             {kBlendDstColor, kBlendZero},
                             {kBlendOneMinusDstColor, kBlendOne}};
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    struct Thing {
        int picture, blend;
        float x, y, w, h, turn;
        Color4B color;
    };
    std::vector<Thing> things;
    for (int i = 0; i < 12; ++i)
        things.push_back({int(next(4)), int(next(5)), float(next(520)) - 20, float(next(840)) - 20,
                          float(next(200) + 2), float(next(200) + 2), next(3) == 0 ? float(next(360)) : 0.f,
                          Color4B(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)))});
    for (const Viewport& fit : {fitDesign(kDesign, 480, 800, false), fitDesign(kDesign, 700, 1300, false)}) {
        render::CpuRenderer renderer;
        renderer.setFit(fit);
        renderer.setClearColor(kClear);
        for (int frame = 0; frame < 60; ++frame) {
            Thing& t = things[next(uint32_t(things.size()))];
            switch (next(4)) {
                case 0:
                    t.x += float(next(100)) / 8.f - 6.f;
                    t.y += float(next(100)) / 8.f - 6.f;
                    break;
                case 1: t.turn += float(next(90)); break;
                case 2: t.color.a = uint8_t(next(256)); break;
                default: std::swap(t, things[next(uint32_t(things.size()))]); break;  // the order changes
            }
            DrawList list;
            list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
            for (const Thing& th : things)
                list.add(quad(pictures[th.picture], th.x, th.y, th.w, th.h, th.turn, th.color, blends[th.blend][0],
                              blends[th.blend][1]));
            const render::Image partial = drawn(renderer, list);
            ASSERT_EQ(worstChannel(partial, drawnAlone(list, fit)), 0)
                << "frame " << frame << " at " << fit.surfaceWidth;
        }
    }
}

// Pictures whose damage is narrowed to their texels (clear margins left out, an animation's frames only
// where they differ), turned, scaled and between pixels: each partial redraw gives exactly the whole
// picture, and a frame of the animation alone redraws less than its quad's box.
TEST(CpuRenderer, DamageNarrowedToTheTexelsGivesTheWholePicture) {
    // Three 72 x 60 frames side by side, clear around the middle; the second differs from the first in its
    // top rows only, the third is the first again.
    const int fw = 72, fh = 60;
    std::vector<uint8_t> px(size_t(3 * fw) * fh * 4, 0);
    for (int frame = 0; frame < 3; ++frame)
        for (int y = 4; y < fh - 3; ++y)
            for (int x = 3; x < fw - 2; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(3 * fw) + size_t(frame * fw + x)) * 4];
                const bool flame = frame == 1 && y < 12;
                p[0] = uint8_t(flame ? 250 : x * 10);
                p[1] = uint8_t(flame ? 90 + x : y * 8);
                p[2] = uint8_t((x * 7 + y * 3) % 256);
                p[3] = uint8_t(flame ? 180 : 255);
            }
    RefPtr<Texture> sheet(Texture::createFromPixels(3 * fw, fh, std::move(px), "sheet"));
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    auto frameOf = [&](int frame, float cx, float cy, float scale, float degrees) {
        DrawCommand c = quad(sheet.get(), cx, cy, float(fw) * scale, float(fh) * scale, degrees, Color4B());
        for (Vec2& uv : c.uvs) uv.x = (float(frame) + uv.x) / 3.f;
        return c;
    };
    const int animation[] = {0, 1, 1, 2};
    for (const Viewport& fit : {fitDesign(kDesign, 480, 800, false), fitDesign(kDesign, 700, 1300, false)}) {
        render::CpuRenderer renderer;
        renderer.setFit(fit);
        renderer.setClearColor(kClear);
        DrawList last;
        for (int step = 0; step < 24; ++step) {
            const bool turns = step % 4 == 0;  // otherwise only the animations' frames change
            const float turn = float(step / 4) * 23.f - 30.f;
            DrawList list;
            list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
            list.add(frameOf(animation[step % 4], 240.3f, 200.6f, 1.5f, turn));
            list.add(frameOf(animation[(step + 1) % 4], 100.f, 600.f, 1.f, 0.f));
            list.add(quad(ring.get(), 300.f + turn * 0.37f, 500.f, 60, 60, turn, Color4B(255, 255, 255, 220)));
            const render::Image partial = drawn(renderer, list);
            ASSERT_EQ(worstChannel(partial, drawnAlone(list, fit)), 0) << "step " << step << " at " << fit.surfaceWidth;
            if (step > 0 && !turns) {
                double quads = 0;  // the share the changed commands' whole boxes would have redrawn
                for (const Rect& r : render::damageBetween(last, list)) quads += double(r.size.width * r.size.height);
                EXPECT_LT(renderer.redrawnShare(), 0.75 * quads / (480.0 * 800.0)) << "step " << step;
            }
            last = list;
        }
    }
}

TEST(CpuRenderer, AFrameIsDrawnOnlyWhenSomethingChanged) {
    DrawList list, other;
    list.add(quad(nullptr, 240, 400, 100, 100, 0, Color4B(10, 20, 30, 255)));
    other.add(quad(nullptr, 240, 400, 100, 100, 0, Color4B(10, 20, 31, 255)));
    render::CpuRenderer renderer;
    struct Step {
        const char* name;
        std::function<void()> change;
        const DrawList* list;
        bool drawn;
    };
    const std::vector<Step> steps = {
        {"first frame", [] {}, &list, true},
        {"same list", [] {}, &list, false},
        {"another list", [] {}, &other, true},
        {"same again", [] {}, &other, false},
        {"marked dirty (exposed)", [&] { renderer.markDirty(); }, &other, true},
        {"new size", [&] { renderer.setFit(fitDesign(kDesign, 600, 800, false)); }, &other, true},
        {"same size again", [&] { renderer.setFit(fitDesign(kDesign, 600, 800, false)); }, &other, false},
        {"new clear colour", [&] { renderer.setClearColor(Color4B(1, 2, 3, 255)); }, &other, true},
    };
    for (const Step& s : steps) {
        s.change();
        renderer.drawFrame(*s.list);
        EXPECT_EQ(renderer.frameDrawn(), s.drawn) << s.name;
    }
    // A new size shows the whole picture, bands included.
    renderer.setFit(fitDesign(kDesign, 900, 800, false));
    renderer.drawFrame(other);
    ASSERT_EQ(renderer.changedPixels().size(), 1u);
    EXPECT_EQ(renderer.changedPixels()[0], (PixelRect{0, 0, 900, 800}));
}

// A box's first command, when it covers the whole box, is drawn over the clear colour itself instead
// of over a cleared box: the same bytes as a box cleared first, for every kind of picture and blend.
// (Under an opaque quad of the clear colour, the same command is drawn over what is there.)
TEST(CpuRenderer, AFirstCommandOverTheClearColourDrawsWhatAClearedBoxGets) {
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    RefPtr<Texture> fade = fading(64, 50);
    const Color4B clear(70, 20, 140, 255);
    struct Case {
        const char* name;
        DrawCommand command;
    };
    const Case cases[] = {
        {"half-clear picture stretched", quad(fade.get(), 240, 400, 480, 800, 0, Color4B())},
        {"picture between pixels", quad(ring.get(), 240.3f, 399.6f, 482, 803, 0, Color4B(255, 255, 255, 255))},
        {"tinted, half transparent", quad(fade.get(), 240, 400, 480, 800, 0, Color4B(200, 90, 255, 120))},
        {"solid, half transparent", quad(nullptr, 240, 400, 480, 800, 0, Color4B(10, 200, 30, 100))},
        {"light added", quad(fade.get(), 240, 400, 480, 800, 0, Color4B(), kBlendSrcAlpha, kBlendOne)},
        {"colour times colour", quad(ring.get(), 240, 400, 480, 800, 0, Color4B(), kBlendDstColor, kBlendZero)},
        {"one, one minus source alpha",
         quad(fade.get(), 240, 400, 480, 800, 0, Color4B(), kBlendOne, kBlendOneMinusSrcAlpha)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList first, under;
        under.add(quad(nullptr, 240, 400, 480, 800, 0, clear));
        for (DrawList* l : {&first, &under}) {
            l->add(c.command);
            l->add(quad(ring.get(), 130, 610, 70, 70, 20, Color4B(255, 255, 255, 255)));
        }
        render::CpuRenderer a, b;
        a.setClearColor(clear);
        b.setClearColor(clear);
        ASSERT_EQ(drawn(a, first).rgba, drawn(b, under).rgba) << "whole";
        // Small boxes drawn again (the ring moved) have their first command drawn the same way.
        for (DrawList* l : {&first, &under}) {
            DrawCommand moved = l->commands().back();
            for (Vec2& p : moved.corners) p = Vec2(p.x + 3.5f, p.y - 2.25f);
            DrawList next;
            for (size_t i = 0; i + 1 < l->size(); ++i) next.add(l->commands()[i]);
            next.add(moved);
            *l = next;
        }
        EXPECT_EQ(drawn(a, first).rgba, drawn(b, under).rgba) << "in parts";
        EXPECT_LT(a.redrawnShare(), 0.1f);
    }
}

// Sampled pictures whose samples reach past their edges (a small picture magnified, turned): the
// clamped edge texels are the ones a picture with its edges repeated outwards gives, texel for texel.
TEST(CpuRenderer, SamplesPastAPicturesEdgeAreItsEdgeTexels) {
    // A 16 x 16 picture, and the same in the middle of a 32 x 32 one whose border repeats its edges.
    RefPtr<Texture> small = texture("small", 16, 16, false);
    std::vector<uint8_t> px(32 * 32 * 4);
    const std::vector<uint8_t>& inner = small->pixels();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int sx = std::clamp(x - 8, 0, 15), sy = std::clamp(y - 8, 0, 15);
            std::copy_n(&inner[(size_t(sy) * 16 + size_t(sx)) * 4], 4, &px[(size_t(y) * 32 + size_t(x)) * 4]);
        }
    RefPtr<Texture> padded(Texture::createFromPixels(32, 32, std::move(px), "padded"));
    struct Case {
        const char* name;
        float x, y, size, degrees;
    };
    const Case cases[] = {
        {"magnified", 200, 300, 96, 0},
        {"magnified between pixels", 200.37f, 300.81f, 77, 0},
        {"a little minified", 100, 100, 12, 0},
        {"turned", 240, 400, 64, 30},
        {"turned and small", 330.5f, 600.25f, 20, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList a, b;
        a.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));
        b = a;
        a.add(quad(small.get(), c.x, c.y, c.size, c.size, c.degrees, Color4B()));
        DrawCommand middle = quad(padded.get(), c.x, c.y, c.size, c.size, c.degrees, Color4B());
        for (Vec2& uv : middle.uvs) uv = Vec2(0.25f + uv.x * 0.5f, 0.25f + uv.y * 0.5f);
        b.add(middle);
        EXPECT_EQ(drawnAlone(a).rgba, drawnAlone(b).rgba);
    }
}

TEST(CpuRenderer, BadCommandsDrawNothingAndNeverReachOutside) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    DrawList bad;
    DrawCommand c = quad(ring.get(), 240, 400, 100, 100, 0, Color4B());
    c.corners[2] = Vec2(nan, 10);
    bad.add(c);
    c = quad(nullptr, 240, 400, 100, 100, 0, Color4B());
    c.corners[1] = Vec2(inf, -inf);
    bad.add(c);
    bad.add(quad(ring.get(), 240, 400, 4e12f, 3e12f, 17, Color4B(255, 0, 0, 255)));  // far past every edge
    bad.add(quad(ring.get(), 240, 400, 0, 100, 0, Color4B()));                       // no area
    c = quad(ring.get(), 240, 400, 100, 100, 0, Color4B());
    for (Vec2& uv : c.uvs) uv = Vec2(uv.x * 1e9f, -uv.y * 1e9f);  // texture coordinates far outside
    bad.add(c);
    c = quad(ring.get(), 240, 400, 4000, 100, 3, Color4B());
    for (Vec2& uv : c.uvs) uv = Vec2(uv.x * 3e38f, uv.y * -3e38f);  // as far as they go
    bad.add(c);
    c = quad(ring.get(), 240, 400, 100, 100, 0, Color4B());
    c.uvs[1] = Vec2(nan, inf);
    bad.add(c);
    const render::Image got = drawnAlone(bad);
    EXPECT_EQ(got.width, 480);
    EXPECT_EQ(got.pixel(0, 0).a, 255);
}

TEST(CpuRenderer, AnUnknownBlendFactorIsLoggedOnceAndDrawnAsAlphaBlending) {
    RefPtr<Texture> a = texture("a", 4, 4, false);
    DrawList good, bad;
    good.add(quad(a.get(), 240, 400, 200, 200, 0, Color4B(255, 255, 255, 128)));
    bad.add(quad(a.get(), 240, 400, 200, 200, 0, Color4B(255, 255, 255, 128), 54321, kBlendOneMinusSrcAlpha));
    const render::Image expected = drawnAlone(good);
    fw::clearLog();
    EXPECT_EQ(drawnAlone(bad).rgba, expected.rgba);
    drawnAlone(bad);
    size_t lines = 0;
    for (const std::string& line : fw::logLines()) lines += line.find("54321") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST(CpuRenderer, PicturesNotDrawnForAWhileAreLetGo) {
    RefPtr<Texture> a = texture("a", 4, 4, false), b = texture("b", 4, 4, false);
    DrawList withA, withB;
    withA.add(quad(a.get(), 240, 400, 100, 100, 0, Color4B()));
    withB.add(quad(b.get(), 240, 400, 100, 100, 0, Color4B()));
    render::CpuRenderer renderer;
    renderer.setFit(fitDesign(kDesign, 16, 16, false));  // keeps the many frames cheap
    renderer.drawFrame(withA);
    EXPECT_EQ(renderer.texturesHeld(), 1u);
    for (int i = 0; i < 800; ++i) {
        renderer.markDirty();
        renderer.drawFrame(withB);
    }
    EXPECT_EQ(renderer.texturesHeld(), 1u);  // only b
    // a comes back and is drawn as before (pictures made from pixels keep them).
    renderer.drawFrame(withA);
    EXPECT_EQ(renderer.texturesHeld(), 2u);
    EXPECT_TRUE(a->hasPixels());
}

// A fade between two screens (a plain colour over the whole design area on top, its alpha changing every
// frame) is blended over the picture kept beneath it, and the frame after it is that picture: each frame
// gives exactly the whole picture, with the screen beneath changing or not, a dimming colour under the
// fade, the next screen at the half, on a window with bands and on several threads. A cover that is not
// a plain colour blended over is drawn the ordinary way.
TEST(CpuRenderer, AFadeOverTheScreenGivesTheWholePicture) {
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    auto screen = [&](int which, float shift) {
        DrawList list;
        list.add(quad(ramp.get(), 240, 400, 480, 800, 0, which ? Color4B(90, 200, 255, 255) : Color4B()));
        list.add(quad(ring.get(), 120 + shift, 300, 60, 60, 15, Color4B(255, 255, 255, 220)));
        list.add(quad(nullptr, 380, 650, 90, 40, 0, Color4B(40, 180, 60, 255)));
        return list;
    };
    auto with = [](DrawList list, const DrawCommand& top) {
        list.add(top);
        return list;
    };
    auto fade = [](int alpha) { return quad(nullptr, 240, 400, 480, 800, 0, Color4B(0, 0, 0, uint8_t(alpha))); };
    const DrawCommand dim = quad(nullptr, 240, 400, 480, 800, 0, Color4B(20, 30, 40, 100));
    struct Step {
        const char* name;
        DrawList list;
        bool fromBeneath;
    };
    const std::vector<Step> steps = {
        {"the screen", screen(0, 0), false},
        {"the fade starts", with(screen(0, 0), fade(30)), true},
        {"darker", with(screen(0, 0), fade(90)), true},
        {"darker while the ring moves beneath", with(screen(0, 7.5f), fade(150)), true},
        {"black at the half, the next screen beneath", with(screen(1, 0), fade(255)), true},
        {"lighter", with(screen(1, 0), fade(140)), true},
        {"the fade ends", screen(1, 0), true},
        {"a picture over everything", with(screen(1, 0), quad(ramp.get(), 240, 400, 480, 800, 0, Color4B())), false},
        {"added light over everything",
         with(screen(1, 0), quad(nullptr, 240, 400, 480, 800, 0, Color4B(9, 9, 9, 90), kBlendSrcAlpha, kBlendOne)),
         false},
        {"a colour short of the whole area",
         with(screen(1, 0), quad(nullptr, 240, 400, 478, 800, 0, Color4B(0, 0, 0, 90))), false},
        {"a dimming colour over the screen", with(screen(1, 0), dim), true},
        {"a fade over the dimmed screen", with(with(screen(1, 0), dim), fade(60)), true},
        {"the dimming colour goes under the fade", with(screen(1, 0), fade(61)), true},
        {"the fade ends as the ring moves", screen(1, 3.25f), true},
        {"the screen alone", with(screen(1, 3.25f), quad(ring.get(), 60, 60, 20, 20, 0, Color4B())), false},
    };
    for (const Viewport& fit : {fitDesign(kDesign, 480, 800, false), fitDesign(kDesign, 1280, 800, false)}) {
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(fit.surfaceWidth) + " wide on " + std::to_string(threads) + " threads");
            render::CpuRenderer renderer;
            renderer.setFit(fit);
            renderer.setClearColor(kClear);
            renderer.setThreads(threads);
            for (const Step& s : steps) {
                const render::Image got = drawn(renderer, s.list);
                EXPECT_EQ(renderer.lastFrameFromBeneath(), s.fromBeneath) << s.name;
                ASSERT_EQ(worstChannel(got, drawnAlone(s.list, fit)), 0) << s.name;
                if (s.fromBeneath) {
                    ASSERT_EQ(renderer.changedPixels().size(), 1u) << s.name;
                    EXPECT_EQ(renderer.changedPixels()[0], fit.rect) << s.name;
                }
            }
        }
    }
}
