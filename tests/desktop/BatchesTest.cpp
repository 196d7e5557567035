// Grouping draw commands into draw calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw/Ref.h"
#include "fw/Texture.h"
#include "fw/gles2/Batches.h"

using namespace fw;
using fw::gles2::Batch;
using fw::gles2::Vertex;

namespace {

// A 2 x 2 picture at four bytes a pixel needs exactly these 16 bytes; all of them 255 makes it
// opaque white. Tests hold the returned RefPtr in a local while their lists work with the raw
// pointer.
RefPtr<Texture> makeTexture(const std::string& name) {
    return RefPtr<Texture>(Texture::createFromPixels(2, 2, std::vector<uint8_t>(16, 255), name));
}

// Corners, texture coordinates and colour stay at their defaults, so commands made here differ
// only in texture and blend, the two things a batch is split on.
DrawCommand command(const Texture* t, int src = kBlendSrcAlpha, int dst = kBlendOneMinusSrcAlpha) {
    DrawCommand c;
    c.texture = t;
    c.blendSrc = src;
    c.blendDst = dst;
    return c;
}

}  // namespace

TEST(Batches, RunsOfOneTextureAndBlendBecomeOneBatchInDrawingOrder) {
    RefPtr<Texture> a = makeTexture("a"), b = makeTexture("b");
    struct Case {
        const char* name;
        std::vector<DrawCommand> commands;
        std::vector<uint32_t> quadsPerBatch;
    };
    const Texture* ta = a.get();
    const Texture* tb = b.get();
    std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one texture", {command(ta), command(ta), command(ta)}, {3}},
        {"texture change splits", {command(ta), command(ta), command(tb)}, {2, 1}},
        // No reordering: what is drawn later must stay on top.
        {"a b a stays three", {command(ta), command(tb), command(ta)}, {1, 1, 1}},
        {"blend change splits", {command(ta), command(ta, kBlendSrcAlpha, kBlendOne), command(ta)}, {1, 1, 1}},
        {"solid colour quads join", {command(nullptr), command(nullptr), command(ta)}, {2, 1}},
    };
    for (const Case& c : cases) {
        DrawList list;
        for (const DrawCommand& cmd : c.commands) list.add(cmd);
        std::vector<Vertex> vertices;
        std::vector<Batch> batches;
        gles2::buildBatches(list, vertices, batches);
        EXPECT_EQ(vertices.size(), c.commands.size() * 4) << c.name;
        // ASSERT, because the loop below indexes quadsPerBatch by batch number. A failure leaves
        // the whole test, so later cases do not run.
        ASSERT_EQ(batches.size(), c.quadsPerBatch.size()) << c.name;
        // Running total of the quads in earlier batches. For counts {2, 1} it is 0, then 2, which
        // is both the expected firstQuad and the index of the command that opens the batch.
        uint32_t first = 0;
        for (size_t i = 0; i < batches.size(); ++i) {
            EXPECT_EQ(batches[i].quadCount, c.quadsPerBatch[i]) << c.name << " batch " << i;
            EXPECT_EQ(batches[i].firstQuad, first) << c.name << " batch " << i;
            const DrawCommand& head = c.commands[first];
            EXPECT_EQ(batches[i].texture, head.texture) << c.name;
            EXPECT_EQ(batches[i].textureId, head.texture ? head.texture->id() : 0u) << c.name;
            EXPECT_EQ(batches[i].blendDst, head.blendDst) << c.name;
            first += batches[i].quadCount;
        }
    }
}

TEST(Batches, AVeryLongRunIsSplitWhereSixteenBitIndicesEnd) {
    DrawList list;
    // Two full batches and a remainder of 5. With four vertices a quad and 16-bit indices the
    // limit is 16384 quads, as the last index checked further down, 65532 = 4 * 16383, confirms;
    // the list therefore holds 32773 quads.
    for (uint32_t i = 0; i < gles2::kMaxQuadsPerBatch * 2 + 5; ++i) list.add(command(nullptr));
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    gles2::buildBatches(list, vertices, batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].quadCount, gles2::kMaxQuadsPerBatch);
    EXPECT_EQ(batches[1].firstQuad, gles2::kMaxQuadsPerBatch);
    EXPECT_EQ(batches[2].quadCount, 5u);
}

TEST(Batches, VerticesCarryCornersTextureCoordinatesAndColourInOrder) {
    DrawCommand c = command(nullptr);
    // Every corner gets its own values, so swapped or reordered vertices show: corner 0 is (10,
    // 20) with uv (0, 1), corner 3 is (13, 17) with uv (0.75, 0.25). All are exact in binary,
    // which lets the checks below use plain equality.
    for (int i = 0; i < 4; ++i) {
        c.corners[i] = Vec2(10.f + float(i), 20.f - float(i));
        c.uvs[i] = Vec2(0.25f * float(i), 1.f - 0.25f * float(i));
    }
    c.color = Color4B(1, 2, 3, 4);
    DrawList list;
    list.add(c);
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    gles2::buildBatches(list, vertices, batches);
    ASSERT_EQ(vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(vertices[i].x, c.corners[i].x);
        EXPECT_EQ(vertices[i].y, c.corners[i].y);
        EXPECT_EQ(vertices[i].u, c.uvs[i].x);
        EXPECT_EQ(vertices[i].v, c.uvs[i].y);
        EXPECT_EQ(vertices[i].r, 1);
        EXPECT_EQ(vertices[i].a, 4);
    }
}

TEST(Batches, QuadIndicesMakeTwoTrianglesAQuad) {
    // Quad n owns vertices 4n to 4n + 3, and its triangles share the diagonal between 4n and 4n +
    // 2. The pattern ends on 4n, so back() gives the last quad's first vertex rather than the
    // highest index used, which is 65535.
    std::vector<uint16_t> indices = gles2::quadIndices(2);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    std::vector<uint16_t> all = gles2::quadIndices(gles2::kMaxQuadsPerBatch);
    EXPECT_EQ(all.back(), 65532);  // the last quad's first vertex: still inside 16 bits
}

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
    // In the first move x spans 100..110 and then 104..114, y 100..110 and then 102..112, so the
    // union is 14 x 12. The insertion case needs commands matched across the gap: comparing by
    // position would also report the squares at 90 and 130, which merely shift by one place in the
    // list.
    std::vector<Case> cases = {
        {"equal lists", list({background, at(100, 100)}), list({background, at(100, 100)}), {}},
        {"a move covers the old and the new place",
         list({background, at(100, 100)}), list({background, at(104, 102)}), {Rect(100, 100, 14, 12)}},
        {"two far-apart moves stay two boxes",
         list({background, at(10, 10), at(300, 600)}), list({background, at(12, 10), at(300, 590)}),
         {Rect(10, 10, 12, 10), Rect(300, 590, 10, 20)}},
        {"a new command on top", list({background}), list({background, at(50, 60)}), {Rect(50, 60, 10, 10)}},
        {"a command taken away from the middle",
         list({background, at(50, 60), at(200, 200)}), list({background, at(200, 200)}), {Rect(50, 60, 10, 10)}},
        {"one put in among many that stay: only its own box",
         list({background, at(10, 10), at(50, 10), at(90, 10), at(130, 10)}),
         list({background, at(10, 10), at(50, 10), at(300, 300), at(90, 10), at(130, 10)}),
         {Rect(300, 300, 10, 10)}},
        {"a colour change at the same place",
         list({background, at(50, 60)}), [&] { DrawCommand c = at(50, 60); c.color.a = 10; return list({background, c}); }(),
         {Rect(50, 60, 10, 10)}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> got = gles2::damageBetween(c.before, c.after);
        ASSERT_EQ(got.size(), c.damage.size()) << c.name;
        // Boxes are compared by index, so the order in which damageBetween returns them is fixed
        // here too.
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
    // Columns are 15 apart and squares 10 wide, so no two places overlap sideways; the heights
    // wrap at 700, for example 19 * 37 = 703 gives 3. Each square moves up by 3.
    for (int i = 0; i < 30; ++i) {
        before.add(at(float(i * 15), float((i * 37) % 700)));
        after.add(at(float(i * 15), float((i * 37) % 700) + 3));
    }
    std::vector<Rect> merged = gles2::damageBetween(before, after, 4);
    EXPECT_LE(merged.size(), 4u);
    for (int i = 0; i < 30; ++i) {
        // A point in both the old and the new square: for i = 0 it is (5, 7), with the old square
        // at y 0..10 and the new one at 3..13.
        Vec2 corner(float(i * 15) + 5, float((i * 37) % 700) + 7);
        bool covered = false;
        for (const Rect& r : merged) covered = covered || r.containsPoint(corner);
        EXPECT_TRUE(covered) << i;
    }
}

// A box drawn again gets only the commands that can reach it, in their order; the background under
// everything always does. Touching counts (a pixel on the edge may be the quad's), and a turned quad
// reaches as far as its corners do.
TEST(Damage, ABoxIsDrawnWithTheCommandsThatReachIt) {
    RefPtr<Texture> a = makeTexture("a");
    // The tag travels in the red channel, so the surviving commands can be named and their order
    // read back after filtering.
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
    list.add(square(100, 100, 2));  // inside the box
    list.add(square(300, 300, 3));  // far away
    list.add(square(90, 95, 4));    // its right edge touches the box's left edge
    // Only its bounding box, 60..100 by 100..140, touches the 100..110 box; the tip itself is at y
    // 120. The command is still expected, so what counts is the extent of the corners, not the
    // exact outline.
    list.add(quad({Vec2(60, 120), Vec2(80, 100), Vec2(100, 120), Vec2(80, 140)}, 5));  // a diamond that ends at x 100
    list.add(square(111, 100, 6));  // one point past the box

    DrawList inside;
    gles2::commandsWithin(list, Rect(100, 100, 10, 10), inside);
    std::vector<int> tags;
    for (const DrawCommand& c : inside.commands()) tags.push_back(c.color.r);
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 4, 5}));

    gles2::commandsWithin(list, Rect(1000, 1000, 5, 5), inside);
    EXPECT_EQ(inside.size(), 0u);  // off the picture: nothing, and the earlier result is gone
}
