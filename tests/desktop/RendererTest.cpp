// The GL renderer against the headless rasteriser, and its frame skipping and device-object handling.
// These cases need a display (tools/setup.sh runs them under Xvfb); without one they are skipped.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "Window.h"
#include "fw/Log.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/automation/Screenshot.h"
#include "fw/gles2/GlesRenderer.h"

using namespace fw;
using namespace fw::drawtest;

namespace {

constexpr int kWidth = 480, kHeight = 800;

class GlRenderer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        s_window = new sdl2::Window();
        std::string error;
        if (!s_window->open("renderer test", kWidth, kHeight, true, error)) {
            delete s_window;
            s_window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        if (!s_window) GTEST_SKIP() << "no display for a GL window";
        int w = 0, h = 0;
        s_window->drawableSize(w, h);
        if (w != kWidth || h != kHeight) GTEST_SKIP() << "the window was given another size";
        m_renderer = std::make_unique<gles2::GlesRenderer>();
        m_renderer->setViewport(kWidth, kHeight);
    }
    void TearDown() override {
        if (m_renderer) m_renderer->releaseDeviceObjects();
    }

    render::Image drawAndRead(const DrawList& list) {
        m_renderer->drawFrame(list);
        render::Image image;
        EXPECT_TRUE(m_renderer->readPixels(image.rgba, image.width, image.height));
        return image;
    }

    static sdl2::Window* s_window;
    std::unique_ptr<gles2::GlesRenderer> m_renderer;
};

sdl2::Window* GlRenderer::s_window = nullptr;

}  // namespace

TEST_F(GlRenderer, DrawsWhatTheRasteriserDraws) {
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    RefPtr<Texture> ring = texture("ring", 9, 9, true);
    DrawList list;
    list.add(quad(nullptr, 240, 400, 480, 800, 0, Color4B(30, 60, 90, 255)));          // solid background
    list.add(quad(ramp.get(), 200, 500, 300, 150, 30, Color4B(255, 255, 255, 255)));   // turned, magnified
    list.add(quad(ring.get(), 300, 300, 180, 180, -15, Color4B(255, 200, 100, 160)));  // tinted, half clear
    list.add(quad(ring.get(), 120, 200, 90, 90, 45, Color4B(255, 255, 255, 255)));
    list.add(quad(nullptr, 360, 650, 150, 80, 10, Color4B(250, 20, 20, 128)));  // solid, half clear
    list.add(quad(ramp.get(), 240, 120, 400, 60, 0, Color4B(100, 100, 255, 200), kBlendSrcAlpha, kBlendOne));
    list.add(quad(ramp.get(), 60, 700, 8, 4, 0, Color4B(255, 255, 255, 255)));  // minified
    render::Image gl = drawAndRead(list);
    render::Image soft = render::rasterize(list, kWidth, kHeight);
    if (const char* out = std::getenv("QV_DESKTOP_TEST_OUT")) {  // to look at them
        automation::writePng(gl, std::string(out) + "/renderer-gl.png");
        automation::writePng(soft, std::string(out) + "/renderer-soft.png");
    }
    Difference d = compare(gl, soft);
    std::printf("GL against the rasteriser: mean difference %.3f levels, %.2f%% of pixels close\n", d.meanPerChannel,
                d.closeShare * 100);
    EXPECT_LT(d.meanPerChannel, 1.0);
    EXPECT_GT(d.closeShare, 0.995);
    // One draw call for each change of texture or blend.
    EXPECT_EQ(m_renderer->lastFrameStats().drawCalls, 6u);  // the two rings are one
    EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, 2u);
    // Spot checks on the picture itself: the background and the solid red over it.
    EXPECT_EQ(gl.pixelAtDesign(10, 10).b, 90);
    Color4B red = gl.pixelAtDesign(360, 650);
    EXPECT_NEAR(red.r, (250 + 30) / 2, 2);
    EXPECT_NEAR(red.g, (20 + 60) / 2, 2);
}

// Every kind of command (DrawFixtures.h) on GL draws the CPU rasteriser's picture: one picture for both.
TEST_F(GlRenderer, EveryKindOfCommandDrawsTheCpuPicture) {
    const CommandKinds kinds;
    for (const CommandKinds::Case& c : kinds.cases) {
        SCOPED_TRACE(c.name);
        const DrawList list = CommandKinds::listOf(c.command);
        const render::Image gl = drawAndRead(list);
        const render::Image cpu = render::rasterize(list, kWidth, kHeight);
        const Difference d = compare(gl, cpu);
        EXPECT_LT(d.meanPerChannel, 0.5);
        EXPECT_GT(d.closeShare, 0.999);
    }
}

TEST_F(GlRenderer, ConsecutiveCommandsWithOneTextureAndBlendAreOneDrawCall) {
    RefPtr<Texture> a = texture("a", 4, 4, false), b = texture("b", 4, 4, false);
    DrawList list;
    for (int i = 0; i < 50; ++i) list.add(quad(a.get(), float(10 + i * 9), 100, 8, 8, 0, Color4B()));
    for (int i = 0; i < 50; ++i) list.add(quad(nullptr, float(10 + i * 9), 200, 8, 8, 0, Color4B(0, 255, 0, 255)));
    list.add(quad(b.get(), 240, 300, 50, 50, 0, Color4B()));
    list.add(quad(b.get(), 240, 400, 50, 50, 0, Color4B(), kBlendOne, kBlendOne));
    m_renderer->drawFrame(list);
    EXPECT_EQ(m_renderer->lastFrameStats().drawCalls, 4u);
    EXPECT_EQ(m_renderer->lastFrameStats().quads, 102u);
}

TEST_F(GlRenderer, AnUnchangedFrameIsNotDrawnAgain) {
    m_renderer->setSkipUnchanged(true);
    RefPtr<Texture> a = texture("a", 4, 4, false);
    DrawList list;
    list.add(quad(a.get(), 240, 400, 100, 100, 0, Color4B()));
    DrawList moved = list;
    moved.add(quad(nullptr, 10, 10, 5, 5, 0, Color4B()));

    struct Step {
        const char* name;
        std::function<void()> change;
        const DrawList* list;
        bool drawn;
    };
    std::vector<Step> steps = {
        {"first frame", [] {}, &list, true},
        {"same list", [] {}, &list, false},
        {"another list", [] {}, &moved, true},
        {"back to the first", [] {}, &list, true},
        {"same again", [] {}, &list, false},
        {"marked dirty (exposed)", [&] { m_renderer->markDirty(); }, &list, true},
        {"new viewport", [&] { m_renderer->setViewport(kWidth / 2, kHeight / 2); }, &list, true},
        {"new clear colour", [&] { m_renderer->setClearColor(Color4B(1, 2, 3, 255)); }, &list, true},
        {"surface lost", [&] { m_renderer->invalidateDeviceObjects(); }, &list, true},
        {"settled", [] {}, &list, false},
    };
    for (const Step& s : steps) {
        s.change();
        m_renderer->drawFrame(*s.list);
        EXPECT_EQ(m_renderer->frameDrawn(), s.drawn) << s.name;
    }
}

TEST_F(GlRenderer, EverythingIsRebuiltAfterTheSurfaceWasLost) {
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    DrawList list;
    list.add(quad(ramp.get(), 240, 400, 300, 300, 20, Color4B()));
    render::Image before = drawAndRead(list);
    // The old names are forgotten, not deleted (on a phone their context is gone).
    m_renderer->invalidateDeviceObjects();
    render::Image after = drawAndRead(list);
    EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, 1u);
    EXPECT_EQ(before.rgba, after.rgba);
}

TEST_F(GlRenderer, AnUnusedTextureIsLetGoAndUploadedAgainWhenItReturns) {
    RefPtr<Texture> a = texture("a", 4, 4, false), b = texture("b", 4, 4, false);
    DrawList withA, withB;
    withA.add(quad(a.get(), 240, 400, 100, 100, 0, Color4B()));
    withB.add(quad(b.get(), 240, 400, 100, 100, 0, Color4B()));
    m_renderer->setViewport(16, 16);  // keeps the many frames cheap
    m_renderer->drawFrame(withA);
    EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, 1u);
    m_renderer->drawFrame(withA);
    EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, 0u);  // kept while in use
    for (int i = 0; i < 800; ++i) m_renderer->drawFrame(withB);
    m_renderer->drawFrame(withA);
    EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, 1u);
}

// A picture handed to GL ahead in bands of rows (the browser's idle time) draws exactly as one uploaded
// at its first draw, whether its last band went in before that draw or the draw brings the rest.
TEST_F(GlRenderer, APictureUploadedAheadInBandsDrawsAsOneUploadedAtItsFirstDraw) {
    RefPtr<Texture> big = texture("big", 120, 90, true);
    DrawList list;
    list.add(quad(big.get(), 240, 400, 360, 270, 15, Color4B()));
    const render::Image reference = drawAndRead(list);
    const size_t band = size_t(120) * 4 * 8;  // eight rows a call: twelve calls for the whole picture
    for (int calls : {12, 5}) {
        SCOPED_TRACE(calls);
        m_renderer->releaseDeviceObjects();
        m_renderer = std::make_unique<gles2::GlesRenderer>();
        m_renderer->setViewport(kWidth, kHeight);
        for (int i = 0; i < calls; ++i) EXPECT_GT(m_renderer->uploadAhead({big.get()}, band), 0u);
        if (calls == 12) {
            EXPECT_EQ(m_renderer->uploadAhead({big.get()}, band), 0u) << "nothing left to upload";
        }
        const render::Image drawn = drawAndRead(list);
        EXPECT_EQ(m_renderer->lastFrameStats().textureUploads, calls == 12 ? 0u : 1u);
        EXPECT_EQ(drawn.rgba, reference.rgba);
    }
}

TEST_F(GlRenderer, AnUnknownBlendFactorIsLoggedOnceAndDrawnAsAlphaBlending) {
    RefPtr<Texture> a = texture("a", 4, 4, false);
    DrawList good, bad;
    good.add(quad(a.get(), 240, 400, 200, 200, 0, Color4B(255, 255, 255, 128)));
    bad.add(quad(a.get(), 240, 400, 200, 200, 0, Color4B(255, 255, 255, 128), 12345, kBlendOneMinusSrcAlpha));
    render::Image expected = drawAndRead(good);
    fw::clearLog();
    render::Image got = drawAndRead(bad);
    drawAndRead(bad);
    EXPECT_EQ(expected.rgba, got.rgba);
    size_t lines = 0;
    for (const std::string& line : fw::logLines()) lines += line.find("12345") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(GlRenderer, PartialRedrawsGiveTheSamePictureAsWholeOnes) {
    // Screen mode without presents: the window's buffer simply keeps what was drawn.
    for (auto mode : {gles2::GlesRenderer::PartialRedraw::Canvas, gles2::GlesRenderer::PartialRedraw::Screen}) {
        SCOPED_TRACE(mode == gles2::GlesRenderer::PartialRedraw::Canvas ? "canvas" : "screen");
        m_renderer = std::make_unique<gles2::GlesRenderer>();
        m_renderer->setViewport(kWidth, kHeight);
        RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
        RefPtr<Texture> ring = texture("ring", 9, 9, true);
        // A frame over everything, clear but for its edge (a partial redraw inside it leaves it out).
        std::vector<uint8_t> framePixels(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (x < 6 || y < 6 || x >= 58 || y >= 58)
                    std::fill_n(framePixels.begin() + (y * 64 + x) * 4, 4, uint8_t(160 + x));
        RefPtr<Texture> frameOver(Texture::createFromPixels(64, 64, std::move(framePixels), "frame"));
        gles2::GlesRenderer whole;
        whole.setViewport(kWidth, kHeight);
        m_renderer->setPartialRedraw(mode);
        m_renderer->setSkipUnchanged(true);
        float partialShare = 0;
        for (int frame = 0; frame < 24; ++frame) {
            DrawList list;
            list.add(quad(ramp.get(), 240, 400, 480, 800, 0, Color4B(255, 255, 255, 255)));
            list.add(quad(ring.get(), 60.f + float(frame) * 13.3f, 650, 40, 40, float(frame) * 7,
                          Color4B()));                                                              // moves, turns
            list.add(quad(nullptr, 400, 100, 60, 60, 0, Color4B(255, 0, 0, uint8_t(frame * 10))));  // fades in
            if (frame % 6 < 3)
                list.add(quad(ring.get(), 240, 300, 100, 100, 0, Color4B(0, 255, 0, 200)));  // comes and goes
            list.add(quad(ramp.get(), 100, 200 + float(frame % 4), 50, 30, 0, Color4B(), kBlendSrcAlpha, kBlendOne));
            list.add(quad(frameOver.get(), 240, 400, 480, 800, 0, Color4B()));
            list.add(quad(nullptr, 240, 400 + float(frame), 80, 80, 0, Color4B(0, 0, 255, 0)));  // never seen
            m_renderer->drawFrame(list);
            ASSERT_TRUE(m_renderer->frameDrawn()) << frame;
            if (frame > 0) partialShare += m_renderer->lastFrameStats().redrawnShare;
            render::Image partial;
            ASSERT_TRUE(m_renderer->readPixels(partial.rgba, partial.width, partial.height));
            // The reference draws on the same screen; the screen-mode renderer's picture is put back below.
            whole.drawFrame(list);
            render::Image reference;
            ASSERT_TRUE(whole.readPixels(reference.rgba, reference.width, reference.height));
            // A software rasteriser may round a pixel of a clipped draw one level apart; anything a missed
            // box leaves behind (a trail, a stale picture) is far more than that.
            size_t differing = 0, first = 0;
            for (size_t i = 0; i < partial.rgba.size() && i < reference.rgba.size(); i += 4) {
                int worst = 0;
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(int(partial.rgba[i + ch]) - int(reference.rgba[i + ch])));
                if (worst > 2 && differing++ == 0) first = i / 4;
            }
            ASSERT_EQ(differing, 0u) << "frame " << frame << ": first at x " << first % size_t(kWidth) << " y "
                                     << first / size_t(kWidth);
            if (mode == gles2::GlesRenderer::PartialRedraw::Screen) {
                m_renderer->markDirty();  // the reference overwrote its picture
                m_renderer->drawFrame(list);
            }
        }
        // Small changes were drawn as small boxes, not whole pictures.
        EXPECT_LT(partialShare / 23, 0.1f);
        whole.releaseDeviceObjects();
        m_renderer->releaseDeviceObjects();
    }
}

// A fit with bands (a design narrower than the window): the design lands in its rectangle, what the scene
// draws past the design's edges never reaches a band, the bands are the band colour with the lighter rim
// along the design, and partial redraws inside the rectangle keep the bands as they are.
TEST_F(GlRenderer, TheDesignLandsInItsRectangleBetweenBands) {
    const Size design(400, 800);  // in the 480 x 800 window: bands of 40 pixels left and right
    const Viewport fit = fitDesign(design, kWidth, kHeight, false);
    ASSERT_EQ(fit.rect, (PixelRect{40, 0, 400, 800}));
    const Color4B band(18, 22, 40, 255), rim(42, 46, 64, 255);
    RefPtr<Texture> ramp = texture("ramp", 16, 8, false);
    auto frameList = [&](int frame) {
        DrawList list;
        list.add(quad(nullptr, 200, 400, 400, 800, 0, Color4B(30, 60, 90, 255)));
        list.add(quad(nullptr, 0, 400, 120, 120, 0, Color4B(250, 20, 20, 255)));  // half past the left edge
        list.add(quad(ramp.get(), 100.f + float(frame) * 20.f, 600, 60, 40, float(frame) * 9, Color4B()));
        return list;
    };
    for (auto mode : {gles2::GlesRenderer::PartialRedraw::Off, gles2::GlesRenderer::PartialRedraw::Canvas,
                      gles2::GlesRenderer::PartialRedraw::Screen}) {
        SCOPED_TRACE(int(mode));
        m_renderer = std::make_unique<gles2::GlesRenderer>();
        m_renderer->setFit(fit);
        m_renderer->setBandColor(band);
        m_renderer->setPartialRedraw(mode);
        m_renderer->setSkipUnchanged(true);
        for (int frame = 0; frame < 6; ++frame) {
            render::Image gl = drawAndRead(frameList(frame));
            ASSERT_EQ(gl.width, kWidth);
            auto at = [&](int x, int y) { return gl.pixel(x, y); };
            for (int y : {0, 400, 799}) {
                EXPECT_EQ(at(0, y), band) << "frame " << frame << " y " << y;
                EXPECT_EQ(at(20, y), band) << "the red square stops at the design's edge; frame " << frame;
                EXPECT_EQ(at(479, y), band);
                EXPECT_EQ(at(38, y), rim);
                EXPECT_EQ(at(441, y), rim);
            }
            // Inside, the rasteriser's picture of the same list at the rectangle's size.
            render::Image soft = render::rasterize(frameList(frame), 400, 800, Color4B(0, 0, 0, 255), design);
            render::Image inside;
            inside.width = 400;
            inside.height = 800;
            for (int y = 0; y < 800; ++y) {
                const auto row = gl.rgba.begin() + (y * kWidth + 40) * 4;
                inside.rgba.insert(inside.rgba.end(), row, row + 400 * 4);
            }
            Difference d = compare(inside, soft);
            EXPECT_LT(d.meanPerChannel, 1.0) << "frame " << frame;
            EXPECT_GT(d.closeShare, 0.995) << "frame " << frame;
        }
        m_renderer->releaseDeviceObjects();
    }
}
