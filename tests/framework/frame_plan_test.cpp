// The frame plan: the damage between two lists, the commands a box needs, what a frame draws (skipped,
// whole or in boxes), the bands and rim, and when textures are let go. Plain data: no pixels, no GL.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fw/DrawList.h"
#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/Viewport.h"
#include "fw/render/FramePlan.h"

using namespace fw;

namespace {

RefPtr<Texture> makeTexture(const std::string& name) {
    return RefPtr<Texture>(Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), name));
}

DrawCommand command(const Texture* t, int src = kBlendSrcAlpha, int dst = kBlendOneMinusSrcAlpha) {
    DrawCommand c;
    c.texture = t;
    c.blendSrc = src;
    c.blendDst = dst;
    return c;
}

// A solid square of `size` points with its lower left corner at (x, y).
DrawCommand square(float x, float y, float size, uint8_t tag = 255) {
    DrawCommand c = command(nullptr);
    c.corners[0] = Vec2(x, y);
    c.corners[1] = Vec2(x + size, y);
    c.corners[2] = Vec2(x + size, y + size);
    c.corners[3] = Vec2(x, y + size);
    c.color.r = tag;
    return c;
}

}  // namespace

TEST(Damage, OnlyWhatChangedIsDrawnAgain) {
    RefPtr<Texture> a = makeTexture("a");
    auto at = [&](float x, float y, float size = 10.f) {
        DrawCommand c = command(a.get());
        c.corners[0] = Vec2(x, y);
        c.corners[1] = Vec2(x + size, y);
        c.corners[2] = Vec2(x + size, y + size);
        c.corners[3] = Vec2(x, y + size);
        return c;
    };
    auto list = [](std::vector<DrawCommand> commands) {
        DrawList l;
        for (const DrawCommand& c : commands) l.add(c);
        return l;
    };
    DrawCommand background = at(0, 0, 480);
    struct Case {
        const char* name;
        DrawList before, after;
        std::vector<Rect> damage;
    };
    std::vector<Case> cases = {
        {"equal lists", list({background, at(100, 100)}), list({background, at(100, 100)}), {}},
        {"a move covers the old and the new place",
         list({background, at(100, 100)}),
         list({background, at(104, 102)}),
         {Rect(100, 100, 14, 12)}},
        {"two far-apart moves stay two boxes",
         list({background, at(10, 10), at(300, 600)}),
         list({background, at(12, 10), at(300, 590)}),
         {Rect(10, 10, 12, 10), Rect(300, 590, 10, 20)}},
        {"a new command on top", list({background}), list({background, at(50, 60)}), {Rect(50, 60, 10, 10)}},
        {"a command taken away from the middle",
         list({background, at(50, 60), at(200, 200)}),
         list({background, at(200, 200)}),
         {Rect(50, 60, 10, 10)}},
        {"one put in among many that stay: only its own box",
         list({background, at(10, 10), at(50, 10), at(90, 10), at(130, 10)}),
         list({background, at(10, 10), at(50, 10), at(300, 300), at(90, 10), at(130, 10)}),
         {Rect(300, 300, 10, 10)}},
        {"a colour change at the same place",
         list({background, at(50, 60)}),
         [&] {
             DrawCommand c = at(50, 60);
             c.color.a = 10;
             return list({background, c});
         }(),
         {Rect(50, 60, 10, 10)}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> got = render::damageBetween(c.before, c.after);
        ASSERT_EQ(got.size(), c.damage.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].minX(), c.damage[i].minX()) << c.name;
            EXPECT_FLOAT_EQ(got[i].minY(), c.damage[i].minY()) << c.name;
            EXPECT_FLOAT_EQ(got[i].maxX(), c.damage[i].maxX()) << c.name;
            EXPECT_FLOAT_EQ(got[i].maxY(), c.damage[i].maxY()) << c.name;
        }
    }

    // Many scattered changes are merged down to the limit, and every changed place stays covered.
    DrawList before, after;
    before.add(background);
    after.add(background);
    for (int i = 0; i < 30; ++i) {
        before.add(at(float(i * 15), float((i * 37) % 700)));
        after.add(at(float(i * 15), float((i * 37) % 700) + 3));
    }
    std::vector<Rect> merged = render::damageBetween(before, after, 4);
    EXPECT_LE(merged.size(), 4u);
    for (int i = 0; i < 30; ++i) {
        Vec2 corner(float(i * 15) + 5, float((i * 37) % 700) + 7);
        bool covered = false;
        for (const Rect& r : merged) covered = covered || r.containsPoint(corner);
        EXPECT_TRUE(covered) << i;
    }
}

// A picture's damage is what its texels can change: its texels that are not clear (and the one beside
// them that sampling mixes in) when it is blended over or added, and only where two parts of its texture
// differ when it shows the next frame of an animation in place; any other blend reaches its whole quad.
TEST(Damage, APictureReachesWhatItsTexelsChange) {
    // Four 10 x 10 frames side by side: the first clear but for texels 3..6 of rows 3..6; the second the
    // same but for texel (7, 2); the third clear all over; the fourth the first again.
    std::vector<uint8_t> px(40 * 10 * 4, 0);
    auto texel = [&](int x, int y) { return &px[(size_t(y) * 40 + size_t(x)) * 4]; };
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 6; ++x)
            for (int frame : {0, 1, 3}) std::fill_n(texel(x + 10 * frame, y), 4, uint8_t(200));
    std::fill_n(texel(17, 2), 4, uint8_t(90));
    RefPtr<Texture> sheet(Texture::createFromPixels(40, 10, std::move(px), "sheet"));
    // Frame `frame` as a square of `side` points with its lower left corner at (100, 100): 8 points a texel
    // (a picture large enough to be looked at), or at 20 points one too small.
    auto shown = [&](int frame, int src = kBlendSrcAlpha, int dst = kBlendOneMinusSrcAlpha, float side = 80) {
        DrawCommand c = command(sheet.get(), src, dst);
        const float u0 = float(frame) / 4.f, u1 = float(frame + 1) / 4.f;
        const Vec2 corners[4] = {{100, 100}, {100 + side, 100}, {100 + side, 100 + side}, {100, 100 + side}};
        const Vec2 uvs[4] = {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}};
        for (int i = 0; i < 4; ++i) {
            c.corners[i] = corners[i];
            c.uvs[i] = uvs[i];
        }
        return c;
    };
    auto list = [](std::vector<DrawCommand> commands) {
        DrawList l;
        for (const DrawCommand& c : commands) l.add(c);
        return l;
    };
    const DrawCommand background = square(0, 0, 480);
    struct Case {
        const char* name;
        DrawList before, after;
        std::vector<Rect> damage;
    };
    const std::vector<Case> cases = {
        // Rows count down the picture: texel rows 2..8 are points 116..164 up from its bottom edge.
        {"put in: its texels that are not clear and one more",
         list({background}),
         list({background, shown(0)}),
         {Rect(116, 116, 48, 48)}},
        {"taken away: the same", list({background, shown(0)}), list({background}), {Rect(116, 116, 48, 48)}},
        {"clear all over: nothing", list({background}), list({background, shown(2)}), {}},
        {"the next frame: where the two differ",
         list({background, shown(0)}),
         list({background, shown(1)}),
         {Rect(148, 148, 24, 24)}},
        {"a frame with the same texels: nothing", list({background, shown(0)}), list({background, shown(3)}), {}},
        {"another blend: the whole quad",
         list({background}),
         list({background, shown(0, kBlendOne, kBlendOneMinusSrcAlpha)}),
         {Rect(100, 100, 80, 80)}},
        {"a small picture: its whole quad",
         list({background}),
         list({background, shown(0, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 20)}),
         {Rect(100, 100, 20, 20)}},
        {"a frame in another colour: both places whole",
         list({background, shown(0)}),
         list({background,
               [&] {
                   DrawCommand c = shown(1);
                   c.color.g = 7;
                   return c;
               }()}),
         {Rect(116, 116, 56, 56)}},
    };
    for (const Case& c : cases) {
        render::TexelReach texels;
        const std::vector<Rect> got = render::damageBetween(c.before, c.after, 8, &texels);
        ASSERT_EQ(got.size(), c.damage.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].minX(), c.damage[i].minX(), 1e-3) << c.name;
            EXPECT_NEAR(got[i].minY(), c.damage[i].minY(), 1e-3) << c.name;
            EXPECT_NEAR(got[i].maxX(), c.damage[i].maxX(), 1e-3) << c.name;
            EXPECT_NEAR(got[i].maxY(), c.damage[i].maxY(), 1e-3) << c.name;
        }
        // Without the texels, every changed command counts whole: a box that holds the narrower ones.
        if (!got.empty()) {
            const std::vector<Rect> whole = render::damageBetween(c.before, c.after);
            ASSERT_EQ(whole.size(), 1u) << c.name;
            for (const Rect& r : got)
                EXPECT_TRUE(whole[0].containsPoint(r.origin) && whole[0].containsPoint(Vec2(r.maxX(), r.maxY())))
                    << c.name;
        }
    }
}

// A box drawn again gets only the commands that can reach it, in their order; the background under
// everything always does. Touching counts (a pixel on the edge may be the quad's), and a turned quad
// reaches as far as its corners do.
TEST(Damage, ABoxIsDrawnWithTheCommandsThatReachIt) {
    RefPtr<Texture> a = makeTexture("a");
    auto quad = [&](std::vector<Vec2> corners, uint8_t tag) {
        DrawCommand c = command(a.get());
        for (int i = 0; i < 4; ++i) c.corners[i] = corners[size_t(i)];
        c.color.r = tag;
        return c;
    };
    auto square = [&](float x, float y, uint8_t tag) {
        return quad({Vec2(x, y), Vec2(x + 10, y), Vec2(x + 10, y + 10), Vec2(x, y + 10)}, tag);
    };
    DrawList list;
    list.add(quad({Vec2(0, 0), Vec2(480, 0), Vec2(480, 800), Vec2(0, 800)}, 1));  // the background
    list.add(square(100, 100, 2));                                                // inside the box
    list.add(square(300, 300, 3));                                                // far away
    list.add(square(90, 95, 4));  // its right edge touches the box's left edge
    list.add(quad({Vec2(60, 120), Vec2(80, 100), Vec2(100, 120), Vec2(80, 140)}, 5));  // a diamond that ends at x 100
    list.add(square(111, 100, 6));                                                     // one point past the box

    DrawList inside;
    render::commandsWithin(list, Rect(100, 100, 10, 10), inside);
    std::vector<int> tags;
    for (const DrawCommand& c : inside.commands()) tags.push_back(c.color.r);
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 4, 5}));

    render::commandsWithin(list, Rect(1000, 1000, 5, 5), inside);
    EXPECT_EQ(inside.size(), 0u);  // off the picture: nothing, and the earlier result is gone
}

// What the plan tells a renderer to draw, frame after frame: nothing for an equal list (when asked to
// skip), the damage boxes in the design area's pixels where the picture is kept, the whole area where it
// is not, where the boxes cover most of it, or after anything that makes it dirty.
TEST(FramePlan, DecidesWhatEachFrameDraws) {
    const Viewport fit = fitDesign(Size(480, 800), 960, 1600, false);  // twice the design's size
    DrawList still, moved, most;
    still.add(square(0, 0, 480));
    still.add(square(100, 700, 10));
    moved = still;
    moved.add(square(200, 100, 10));  // new: rows 1380..1400 of 1600, columns 400..420
    most = still;
    most.add(square(0, 0, 800, 7));  // a new background over the whole area
    render::FramePlan plan;
    struct Step {
        const char* name;
        const DrawList* list;
        bool skip, kept;
        bool draw, whole, bands;
        std::vector<render::PixelBox> boxes;
    };
    const render::PixelBox area{0, 0, 960, 1600};
    const std::vector<Step> steps = {
        {"first frame: whole, bands too", &still, true, true, true, true, true, {area}},
        {"the same list is skipped", &still, true, true, false, false, false, {}},
        {"the same list, drawn when not skipping", &still, false, true, true, false, false, {}},
        {"a new square: its pixels", &moved, true, true, true, false, false, {{400, 1380, 420, 1400}}},
        {"the picture was not kept: whole", &still, true, false, true, true, true, {area}},
        {"boxes over most of the area: whole, no bands", &most, true, true, true, true, false, {area}},
    };
    for (const Step& s : steps) {
        const render::FrameWork& work = plan.plan(*s.list, fit, s.skip, s.kept);
        EXPECT_EQ(work.draw, s.draw) << s.name;
        EXPECT_EQ(work.whole, s.whole) << s.name;
        EXPECT_EQ(work.bands, s.bands) << s.name;
        EXPECT_EQ(work.boxes, s.boxes) << s.name;
        if (work.draw) plan.drawn(*s.list);
    }
    plan.markDirty();
    EXPECT_TRUE(plan.plan(most, fit, true, true).bands) << "marked dirty: drawn whole though unchanged";
    plan.drawn(still);
    // The share of the area drawn again.
    const render::FrameWork& small = plan.plan(moved, fit, true, true);
    ASSERT_FALSE(small.whole);
    double covered = 0;
    for (const render::PixelBox& b : small.boxes) covered += b.area();
    EXPECT_DOUBLE_EQ(small.share, covered / (960.0 * 1600.0));
}

// The design area on a surface with bands: boxes count from the area's own corner; the bands are the band
// colour, the rim two pixels wide and lighter, held within the surface.
TEST(FramePlan, BandsAndRimAroundTheDesign) {
    const Viewport wide = fitDesign(Size(480, 800), 1280, 800, false);
    ASSERT_EQ(wide.rect, (PixelRect{400, 0, 480, 800}));
    const render::Bands bands = render::bandsOf(wide, Color4B(18, 22, 40, 255));
    EXPECT_EQ(bands.band, Color4B(18, 22, 40, 255));
    EXPECT_EQ(bands.rim, Color4B(42, 46, 64, 255));
    EXPECT_EQ(bands.rimBox, (render::PixelBox{398, 0, 882, 800}));
    EXPECT_EQ(render::bandsOf(wide, Color4B(250, 240, 0, 9)).rim, Color4B(255, 255, 24, 255));

    render::FramePlan plan;
    DrawList a, b;
    a.add(square(0, 0, 480));
    b = a;
    b.add(square(0, 790, 10));  // the design's top left corner
    ASSERT_TRUE(plan.plan(a, wide, true, true).draw);
    plan.drawn(a);
    const render::FrameWork& work = plan.plan(b, wide, true, true);
    ASSERT_EQ(work.boxes.size(), 1u);
    EXPECT_EQ(work.boxes[0], (render::PixelBox{0, 0, 10, 10})) << "within the area, from its own corner";
}

// A texture is let go once it has not been drawn for the set number of frames, looked at every so often.
TEST(FramePlan, TexturesNotDrawnForAWhileAreLetGo) {
    struct Held {
        uint64_t lastUsed = 0;
    };
    std::map<uint32_t, Held> held;
    render::FramePlan plan;
    DrawList list;
    list.add(square(0, 0, 10));
    std::vector<uint32_t> released;
    uint64_t firstLook = 0;
    for (uint64_t f = 1; f <= render::kLetGoAfterFrames + 2 * render::kLetGoEveryFrames; ++f) {
        plan.markDirty();
        ASSERT_TRUE(plan.plan(list, fitDesign(Size(480, 800), 48, 80, false), true, true).draw);
        ASSERT_EQ(plan.frame(), f);
        if (f == 1)
            held[1].lastUsed = held[2].lastUsed = f;
        else
            held[2].lastUsed = f;  // drawn every frame
        plan.drawn(list);
        render::letGoUnused(plan, held, [&](Held& h) { released.push_back(uint32_t(h.lastUsed)); });
        if (!released.empty() && firstLook == 0) firstLook = f;
    }
    EXPECT_EQ(released, (std::vector<uint32_t>{1}));
    EXPECT_EQ(held.count(1), 0u);
    EXPECT_EQ(held.count(2), 1u);
    EXPECT_GT(firstLook, 1 + render::kLetGoAfterFrames);
    EXPECT_EQ(firstLook % render::kLetGoEveryFrames, 0u);
}
